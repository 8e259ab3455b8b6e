// Folder choice and EA connection.
#pragma once

namespace relay {

void choose_directory();
void create_file();

}  // namespace relay

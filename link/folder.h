// Folder choice and EA connection: the actions of "Chọn thư mục" and "Kết nối EA".
#pragma once

namespace relay {

// Asks for the terminal's folder; sets and shows the command file path in it, then makes the
// companion files that are missing there. Cancelling changes nothing.
void choose_directory();

// Creates the command file empty, or empties it; without a chosen folder it only says so.
void create_file();

}  // namespace relay

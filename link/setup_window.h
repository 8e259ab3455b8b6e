// The set-up window with its label, path field and three buttons (file_window and
// file_path_entry in relay/state.h).
#pragma once

namespace relay {

void open_file_creation_window();

}  // namespace relay

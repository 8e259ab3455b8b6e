// The set-up window with its label, path field and three buttons.
#pragma once

#include <string>

#include "relay/toolkit.h"

namespace relay {

inline Window file_window;           // the set-up window
inline std::string file_path_entry;  // path name of its path field

void open_file_creation_window();

}  // namespace relay

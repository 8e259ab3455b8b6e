// The program-wide state, all of it in one place. It lives on the event-loop thread and nothing
// guards it.
#pragma once

#include <string>

#include "relay/toolkit.h"

namespace relay {

// The command file path: empty until a folder is chosen. Written by the start-up (empty) and
// the folder choice; read by the command file writer and the EA connection.
inline std::string file_path;
// The command text of the last entry written. Written by the start-up (empty) and the command
// file writer, which alone reads it.
inline std::string last_command;
// The OCR program. Written by the start-up only; read by every recognition.
inline std::string tesseract_cmd;
// The scan frame, the toolkit's main window. Set by the start-up.
inline Toplevel root;
// The set-up window and the toolkit path of its path field. Set by open_file_creation_window;
// the field is written by the folder choice alone.
inline Toplevel file_window;
inline std::string file_path_entry;

// Forgets the windows, once their toolkit is gone.
inline void forget_windows() {
    root = Toplevel();
    file_window = Toplevel();
    file_path_entry.clear();
}

// Puts all of the state back to its start, windows forgotten. The program never needs it; every
// test fixture starts and ends with it, so that none leaves a window of a toolkit it destroyed.
inline void reset_state() {
    file_path.clear();
    last_command.clear();
    tesseract_cmd.clear();
    forget_windows();
}

}  // namespace relay

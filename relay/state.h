// The program-wide state; all of it lives on the event-loop thread.
#pragma once

#include <string>

#include "relay/toolkit.h"

namespace relay {

inline std::string file_path;      // the command file path; empty until a folder is chosen
inline std::string last_command;   // command text of the last entry written
inline std::string tesseract_cmd;  // the OCR program
inline Window root;                // the scan frame

}  // namespace relay

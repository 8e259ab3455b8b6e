// Start-up, the scan frame and the end of the program.
#pragma once

#include <string>

#include "relay/toolkit.h"

namespace relay {

// Steps before the event loop: state, OCR path, scan frame, set-up window, housekeeping timers.
// Throws on any failure.
void start_up(Toolkit& toolkit, const std::string& ocr_program);

// Gives the scan frame its six settings.
void configure_scan_frame(Toolkit& toolkit);

// The whole program: start-up, event loop, exit code (0 after the scan frame was closed, 1 after
// an error of the start-up or the event loop, with its report on stderr).
int run_program(const std::string& ocr_program);

}  // namespace relay

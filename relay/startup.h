// Start-up, the scan frame and the end of the program.
#pragma once

#include <memory>
#include <string>

#include "relay/toolkit.h"

namespace relay {

// Steps before the event loop, in this order: state, OCR path, the toolkit with its main window,
// the scan frame's settings, set-up window, housekeeping timers, first clean-up. Returns the
// running toolkit. Throws on any failure, KeyboardInterrupt after Ctrl+C.
std::unique_ptr<Toolkit> start_up(const std::string& ocr_program);

// Gives the scan frame its six settings.
void configure_scan_frame(Toolkit& toolkit);

// The whole program: start-up, event loop, exit code (0 after the scan frame was closed, 1 after
// an error of the start-up or the event loop, with its report on stderr).
int run_program(const std::string& ocr_program);

}  // namespace relay

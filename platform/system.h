// Process-wide services: start-up of the platform, console clearing, memory, interrupts.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Once, before anything else: stream modes, signal dispositions.
void init_process();

// Clears the console through the command interpreter ("cls" on Windows, "clear" on POSIX),
// waiting for it; its exit status and complaints are ignored.
void clear_console();

// Hands freed heap memory back to the system.
void release_free_memory();

// Where the toolkit's script libraries ship beside the program, if they do (Windows package).
struct ToolkitLibraries {
    std::string tcl;
    std::string tk;
};
std::optional<ToolkitLibraries> bundled_toolkit_libraries();

// Console interrupt (Ctrl+C). After install_interrupt_watch(), the program's first step, an
// interrupt sets the flag instead of ending the process; once Tcl runs, wake_on_interrupt() has it
// wake the toolkit's event loop too, which then ends with an error.
void install_interrupt_watch();
void wake_on_interrupt();
bool interrupt_requested();

}  // namespace platform

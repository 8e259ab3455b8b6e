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

// Console interrupt (Ctrl+C). After install_interrupt_watch() an interrupt sets the flag and
// wakes the toolkit's event loop; the loop then ends with an error.
void install_interrupt_watch();
bool interrupt_requested();

}  // namespace platform

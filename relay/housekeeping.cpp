#include "relay/housekeeping.h"

#include <exception>

#include "platform/console.h"
#include "platform/system.h"
#include "relay/clock.h"
#include "relay/state.h"
#include "relay/toolkit.h"

namespace relay {

void reset_scan_window() {
    root.geometry("300x150");
    platform::print_line("Refresh");
    root.after(kResetDelayMs, "reset_scan_window", reset_scan_window);
}

void clear_console_log() {
    platform::clear_console();
    platform::print_line("Đang chạy");
    root.after(kClearDelayMs, "clear_console_log", clear_console_log);
}

void release_memory_with(const std::function<void()>& collect) {
    // The next run is armed in every case, also when the error line itself cannot be printed.
    auto rearm = [] { root.after(kReleaseDelayMs, "release_memory", release_memory); };
    try {
        collect();
        check_interrupt();
        platform::print_line("[" + local_time("%Y-%m-%d %H:%M:%S") +
                             "] Bộ nhớ đã được giải phóng.");
    } catch (const KeyboardInterrupt&) {
        // Ctrl+C is none of the clean-up's errors: it leaves, after the re-arm.
        rearm();
        throw;
    } catch (const std::exception& e) {
        try {
            platform::print_line(std::string("Lỗi trong release_memory: ") + e.what());
        } catch (...) {
            rearm();
            throw;
        }
    }
    rearm();
}

void release_memory() {
    release_memory_with(platform::release_free_memory);
}

}  // namespace relay

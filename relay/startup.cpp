#include "relay/startup.h"

#include <memory>

#include "link/setup_window.h"
#include "platform/console.h"
#include "platform/system.h"
#include "relay/housekeeping.h"
#include "relay/state.h"

namespace relay {

void configure_scan_frame(Toolkit& tk) {
    // Raising makes Tk create the window system's window, so the attributes that follow take.
    tk.call({"wm", "title", ".", "Khung cảnh báo"});
    tk.call({"wm", "geometry", ".", "300x150"});
    tk.call({"raise", "."});
    tk.call({"wm", "attributes", ".", "-topmost", "1"});
    tk.call({"wm", "attributes", ".", "-alpha", "0.3"});
    tk.call({".", "configure", "-background", "black"});
}

std::unique_ptr<Toolkit> start_up(const std::string& ocr_program) {
    file_path.clear();
    last_command.clear();
    tesseract_cmd = ocr_program;
    std::unique_ptr<Toolkit> tk = std::make_unique<Toolkit>();
    platform::wake_on_interrupt();
    try {
        // Ctrl+C is seen between the steps and ends the start-up like any of its errors.
        check_interrupt();
        root = Toplevel(tk.get(), ".");
        configure_scan_frame(*tk);
        check_interrupt();
        open_file_creation_window();
        check_interrupt();
        root.after(kResetDelayMs, "reset_scan_window", reset_scan_window);
        root.after(kClearDelayMs, "clear_console_log", clear_console_log);
        release_memory();
        check_interrupt();
    } catch (...) {
        // The windows go with the toolkit.
        forget_windows();
        throw;
    }
    return tk;
}

int run_program(const std::string& ocr_program) {
    platform::init_process();
    // First of all: Ctrl+C during the start-up ends it with its report, not the process.
    platform::install_interrupt_watch();
    std::unique_ptr<Toolkit> tk;
    try {
        tk = start_up(ocr_program);
    } catch (const std::exception& e) {
        platform::print_error(fatal_error_report("start-up", e));
        return 1;
    }
    int code = 0;
    try {
        tk->run_event_loop();
    } catch (const std::exception& e) {
        platform::print_error(fatal_error_report("the event loop", e));
        code = 1;
    }
    forget_windows();
    return code;
}

}  // namespace relay

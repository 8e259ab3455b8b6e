/*
 * Takes the program from process set-up through start-up and the event loop to its exit code.
 * start_up fills the shared state first and puts the window into root before any timer is armed,
 * since the timers are armed through it. A std::exception from either stage is reported and
 * becomes exit code 1.
 */
#include "relay/startup.h"

#include <memory>

#include "link/setup_window.h"
#include "platform/console.h"
#include "platform/system.h"
#include "relay/housekeeping.h"
#include "relay/state.h"

namespace relay {

void configure_scan_frame(Toolkit& tk) {
    tk.call({"wm", "title", ".", "Khung cảnh báo"});
    tk.call({"wm", "geometry", ".", "300x150"});
    tk.call({"raise", "."});
    // Tk on X11 drops -alpha while the window is not yet mapped; let it map first.
    tk.call({"update", "idletasks"});
    tk.call({"wm", "attributes", ".", "-topmost", "1"});
    tk.call({"wm", "attributes", ".", "-alpha", "0.3"});
    tk.call({".", "configure", "-background", "black"});
}

void start_up(Toolkit& tk, const std::string& ocr_program) {
    file_path.clear();
    last_command.clear();
    tesseract_cmd = ocr_program;
    root = Window(&tk, ".");
    configure_scan_frame(tk);
    open_file_creation_window();
    root.after(kResetDelayMs, "reset_scan_window", reset_scan_window);
    root.after(kClearDelayMs, "clear_console_log", clear_console_log);
    // Runs at once and arms its own next run, whereas the two timers above first wait out their
    // delay.
    release_memory();
}

int run_program(const std::string& ocr_program) {
    platform::init_process();
    std::unique_ptr<Toolkit> tk;
    try {
        tk = std::make_unique<Toolkit>();
        start_up(*tk, ocr_program);
    } catch (const std::exception& e) {
        platform::print_error(fatal_error_report("start-up", e));
        return 1;
    }
    int code = 0;
    try {
        platform::install_interrupt_watch();
        tk->run_event_loop();
    } catch (const std::exception& e) {
        platform::print_error(fatal_error_report("the event loop", e));
        code = 1;
    }
    // root points at the toolkit, so it is emptied before tk is destroyed on return.
    root = Window();
    return code;
}

}  // namespace relay

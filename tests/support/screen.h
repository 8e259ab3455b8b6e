// Windows on the test display for the capture tests: a toolkit of its own on a chosen display,
// and waiting until the server and the window manager have shown what was asked.
#pragma once

#include <X11/Xlib.h>
#include <tk.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "relay/capture.h"
#include "relay/state.h"
#include "relay/toolkit.h"

namespace relay_test {

// The display named by the variable, or nothing when it is not set.
inline std::string display_of(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? value : "";
}

// A toolkit on the given display, the relay's root window being its main window.
class Screen {
  public:
    explicit Screen(const std::string& display) {
        const char* old = std::getenv("DISPLAY");
        const std::string saved = old ? old : "";
        setenv("DISPLAY", display.c_str(), 1);
        tk = std::make_unique<relay::Toolkit>();
        setenv("DISPLAY", saved.c_str(), 1);
        relay::reset_state();
        relay::root = relay::Toplevel(tk.get(), ".");
    }
    ~Screen() {
        relay::reset_state();
        tk.reset();
    }

    // Runs the toolkit's events for a while, so that windows map, move and repaint.
    void settle(int ms = 400) {
        tk->call({"update"});
        XSync(Tk_Display(Tk_MainWindow(tk->interp())), False);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            tk->process_pending_events();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    int info(const std::string& what, const std::string& path) {
        return tk->call_int({"winfo", what, path});
    }

    // Turns "." into the see-through, always-on-top scan frame of the relay.
    void make_scan_frame(const std::string& geometry) {
        tk->call({"wm", "geometry", ".", geometry});
        tk->call({"update", "idletasks"});
        tk->call({"wm", "attributes", ".", "-topmost", "1"});
        tk->call({"wm", "attributes", ".", "-alpha", "0.3"});
        tk->call({".", "configure", "-background", "black"});
    }

    // A white top-level window showing text in black.
    void show_text_window(const std::string& path, const std::string& geometry,
                          const std::string& text, int points) {
        tk->call({"toplevel", path, "-background", "white"});
        tk->call({"wm", "geometry", path, geometry});
        tk->call({"label", path + ".l", "-text", text, "-font",
                  "{DejaVu Sans} " + std::to_string(points), "-foreground", "black", "-background",
                  "white"});
        tk->call({"pack", path + ".l", "-expand", "1"});
    }

    std::unique_ptr<relay::Toolkit> tk;
};

inline int count_pixels(const relay::Image& image, bool (*test)(const std::uint8_t*)) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        n += test(image.rgb.data() + i) ? 1 : 0;
    }
    return n;
}

inline bool dark(const std::uint8_t* p) {
    return p[0] < 64 && p[1] < 64 && p[2] < 64;
}
inline bool light(const std::uint8_t* p) {
    return p[0] > 192 && p[1] > 192 && p[2] > 192;
}

}  // namespace relay_test

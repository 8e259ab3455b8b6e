// capture_screen_area of a 300x150 rectangle under the scan frame against a bare XGetImage of the
// same rectangle, both timed in the same run. Needs a display (DISPLAY).
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tk.h>

#include <chrono>
#include <memory>

#include "relay/capture.h"
#include "relay/state.h"
#include "relay/toolkit.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_CaptureScreenArea(benchmark::State& state) {
    auto tk = std::make_unique<relay::Toolkit>();
    relay::root = relay::Toplevel(tk.get(), ".");
    tk->call({"toplevel", ".text", "-background", "white"});
    tk->call({"wm", "geometry", ".text", "500x300+50+150"});
    tk->call({"label", ".text.l", "-text", "buy,1.5", "-font", "{DejaVu Sans} 20", "-background",
              "white"});
    tk->call({"pack", ".text.l", "-expand", "1"});
    tk->call({"wm", "geometry", ".", "300x150+100+200"});
    tk->call({"update", "idletasks"});
    tk->call({"wm", "attributes", ".", "-topmost", "1"});
    tk->call({"wm", "attributes", ".", "-alpha", "0.3"});
    tk->call({".", "configure", "-background", "black"});
    tk->call({"update"});
    Display* display = Tk_Display(Tk_MainWindow(tk->interp()));
    const int x = relay::root.x(), y = relay::root.y();
    // The first capture prepares the display connection once; it is not part of the measure.
    relay::capture_screen_area(x, y, 300, 150);

    Clock::duration capture{}, bare{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        relay::Image image = relay::capture_screen_area(x, y, 300, 150);
        const auto t1 = Clock::now();
        XImage* raw =
            XGetImage(display, DefaultRootWindow(display), x, y, 300, 150, AllPlanes, ZPixmap);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(image.rgb.data());
        benchmark::DoNotOptimize(raw);
        if (raw != nullptr) {
            XDestroyImage(raw);
        }
        capture += t1 - t0;
        bare += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["capture_us"] = std::chrono::duration<double, std::micro>(capture).count() / n;
    state.counters["xgetimage_us"] = std::chrono::duration<double, std::micro>(bare).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(capture).count() /
                              std::chrono::duration<double>(bare).count();
    relay::reset_state();
}
BENCHMARK(BM_CaptureScreenArea)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

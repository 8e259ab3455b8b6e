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
#include "scene.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_CaptureScreenArea(benchmark::State& state) {
    auto tk = bench::alert_under_scan_frame("{DejaVu Sans}");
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

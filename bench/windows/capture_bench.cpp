// capture_screen_area of a 300x150 rectangle under the scan frame against a bare BitBlt of the
// same rectangle, both timed in the same run, on whatever screen the program starts on (under
// wine: the X display's size). The bare BitBlt does what any one grab of the rectangle must: a
// screen DC, a memory DC and a DIB section of the rectangle's size, the BitBlt, and freeing them
// again (as XGetImage makes and the caller frees its image). The BitBlt call alone, into a
// bitmap made once, is shown beside them.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <chrono>
#include <memory>
#include <string>

#include "relay/capture.h"
#include "relay/state.h"
#include "relay/toolkit.h"
#include "scene.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 300, kHeight = 150;

struct ScreenDc {
    HDC dc = GetDC(nullptr);
    ScreenDc() = default;
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    ~ScreenDc() { ReleaseDC(nullptr, dc); }
};

// A memory DC with a DIB section of the rectangle's size selected, for BitBlt from the screen.
class Blit {
  public:
    explicit Blit(HDC screen) : screen_(screen), memory_(CreateCompatibleDC(screen)) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        previous_ = SelectObject(memory_, bitmap_);
    }
    ~Blit() {
        SelectObject(memory_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(memory_);
    }
    Blit(const Blit&) = delete;
    Blit& operator=(const Blit&) = delete;

    bool copy(int x, int y) {
        if (bits_ == nullptr) {
            return false;
        }
        const BOOL copied = BitBlt(memory_, 0, 0, kWidth, kHeight, screen_, x, y, SRCCOPY);
        GdiFlush();
        benchmark::DoNotOptimize(bits_);
        return copied != 0;
    }

  private:
    HDC screen_;
    HDC memory_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

bool bare_bitblt(int x, int y) {
    const ScreenDc screen;
    Blit blit(screen.dc);
    return blit.copy(x, y);
}

void BM_CaptureScreenArea(benchmark::State& state) {
    auto tk = bench::alert_under_scan_frame("{Arial}");
    const int x = relay::root.x(), y = relay::root.y();
    const ScreenDc screen;
    Blit blit_only(screen.dc);
    relay::capture_screen_area(x, y, kWidth, kHeight);

    Clock::duration capture{}, bare{}, blit{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        relay::Image image = relay::capture_screen_area(x, y, kWidth, kHeight);
        const auto t1 = Clock::now();
        const bool copied = bare_bitblt(x, y);
        const auto t2 = Clock::now();
        const bool copied_again = blit_only.copy(x, y);
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(image.rgb.data());
        if (!copied || !copied_again) {
            state.SkipWithError("the bare BitBlt failed");
            break;
        }
        capture += t1 - t0;
        bare += t2 - t1;
        blit += t3 - t2;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["capture_us"] = std::chrono::duration<double, std::micro>(capture).count() / n;
    state.counters["bitblt_us"] = std::chrono::duration<double, std::micro>(bare).count() / n;
    state.counters["blit_call_us"] = std::chrono::duration<double, std::micro>(blit).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(capture).count() /
                              std::chrono::duration<double>(bare).count();
    state.SetLabel("screen " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                   std::to_string(GetSystemMetrics(SM_CYSCREEN)));
    relay::reset_state();
}
BENCHMARK(BM_CaptureScreenArea)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

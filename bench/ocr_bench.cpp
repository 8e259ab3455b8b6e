// recognize_text on a 300x150 capture against the OCR program alone on the same PNG, both timed
// in the same run. Needs a display (DISPLAY) and /usr/bin/tesseract.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "base/join.h"
#include "ocr_alone.h"
#include "platform/file.h"
#include "platform/files.h"
#include "relay/capture.h"
#include "relay/ocr.h"
#include "relay/png.h"
#include "relay/state.h"
#include "relay/toolkit.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kTesseract = "/usr/bin/tesseract";

void BM_RecognizeText(benchmark::State& state) {
    auto tk = std::make_unique<relay::Toolkit>();
    relay::root = relay::Toplevel(tk.get(), ".");
    tk->call({".", "configure", "-background", "white"});
    tk->call({"wm", "geometry", ".", "300x150+100+200"});
    tk->call(
        {"label", ".l", "-text", "buy,1.5", "-font", "{DejaVu Sans} 20", "-background", "white"});
    tk->call({"pack", ".l", "-expand", "1"});
    tk->call({"update"});
    const relay::Image image =
        relay::capture_screen_area(relay::root.x(), relay::root.y(), 300, 150);
    relay::tesseract_cmd = kTesseract;

    const std::string base = relay::join_path(relay::temporary_directory(), "relay-ocr-bench");
    const std::string png = base + ".PNG";
    platform::write_binary_file(png, relay::encode_png(image));

    Clock::duration relay_time{}, alone{};
    bool relay_first = true;
    for (auto _ : state) {
        // Taking turns at going first keeps caches and clock changes out of the ratio.
        const auto t0 = Clock::now();
        if (!relay_first) {
            bench::run_ocr_alone(kTesseract, png, base);
        }
        const auto t1 = Clock::now();
        std::string text = relay::recognize_text(image);
        const auto t2 = Clock::now();
        if (relay_first) {
            bench::run_ocr_alone(kTesseract, png, base);
        }
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(text.data());
        relay_time += t2 - t1;
        alone += relay_first ? t3 - t2 : t1 - t0;
        relay_first = !relay_first;
    }
    platform::delete_file(png);
    platform::delete_file(base + ".txt");
    const double n = static_cast<double>(state.iterations());
    state.counters["recognize_ms"] =
        std::chrono::duration<double, std::milli>(relay_time).count() / n;
    state.counters["tesseract_ms"] = std::chrono::duration<double, std::milli>(alone).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(relay_time).count() /
                              std::chrono::duration<double>(alone).count();
    relay::reset_state();
}
BENCHMARK(BM_RecognizeText)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// recognize_text on a 300x150 capture against the OCR program alone on the same PNG, both timed
// in the same run. Needs a display (DISPLAY) and /usr/bin/tesseract.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/files.h"
#include "relay/capture.h"
#include "relay/join.h"
#include "relay/ocr.h"
#include "relay/png.h"
#include "relay/state.h"
#include "relay/toolkit.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kTesseract = "/usr/bin/tesseract";

// The OCR program on its own, output streams to /dev/null.
void run_tesseract_alone(const std::string& png, const std::string& base) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = kTesseract, input = png, out = base, format = "txt";
    char* argv[] = {program.data(), input.data(), out.data(), format.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, kTesseract, &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

void BM_RecognizeText(benchmark::State& state) {
    auto tk = std::make_unique<relay::Toolkit>();
    relay::root = relay::Window(tk.get(), ".");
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
            run_tesseract_alone(png, base);
        }
        const auto t1 = Clock::now();
        std::string text = relay::recognize_text(image);
        const auto t2 = Clock::now();
        if (relay_first) {
            run_tesseract_alone(png, base);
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
    relay::root = relay::Window();
}
BENCHMARK(BM_RecognizeText)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Extraction over recognised texts of growing size, against a bare scan of the same text for
// its line feeds (the least any line splitter has to do).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

#include "relay/extract.h"

namespace {

// Mixed lines as an alert window shows them; one in ten is a command.
std::string recognised_text(std::size_t size) {
    static constexpr std::array<std::string_view, 10> lines = {
        "EURUSD M15 alert 12:30:05",
        "buy,1.5",
        "Tín hiệu mới: giá 1.0853, dừng lỗ 1.0801",
        "sell 0.25 tp 1.0900",
        "Close Long , 2",
        "price,1.0861,1.0870",
        "BUY,1.5",
        "short,abc",
        "Lệnh đã gửi lúc 12:30",
        "closelong,0x10",
    };
    std::string text;
    // The loop can overshoot size by less than one line, which the 64 spare bytes absorb without a
    // reallocation.
    text.reserve(size + 64);
    for (std::size_t i = 0; text.size() < size; ++i) {
        text += lines[i % lines.size()];
        text += '\n';
    }
    // Cutting to the exact size makes the byte counts match the benchmark argument. The last line
    // may end midway, even inside a multi-byte character.
    text.resize(size);
    return text;
}

std::size_t count_line_feeds(std::string_view text) {
    std::size_t count = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    // Each search starts just past the previous hit. For "a\nb\n" it stops at offsets 1 and 3,
    // then searches zero bytes, gets null and returns 2.
    while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr) {
        ++count;
        ++p;
    }
    return count;
}

void BM_ExtractValidTrades(benchmark::State& state) {
    // The text is built once, before the loop, so its cost stays out of both timings.
    const std::string text = recognised_text(static_cast<std::size_t>(state.range(0)));
    using Clock = std::chrono::steady_clock;
    Clock::duration extract_time{};
    Clock::duration scan_time{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Handing the result to DoNotOptimize keeps the compiler from dropping a call whose value
        // nobody reads.
        benchmark::DoNotOptimize(relay::extract_valid_trades(text));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(count_line_feeds(text));
        const auto t2 = Clock::now();
        extract_time += t1 - t0;
        scan_time += t2 - t1;
        // Only the extraction is reported as iteration time; the scan that follows it feeds the
        // counter alone.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
    // Both totals use the same clock ticks, so the raw counts divide directly: 600 over 200 gives
    // 3, three times the scan's cost.
    state.counters["x_memchr_scan"] =
        static_cast<double>(extract_time.count()) / static_cast<double>(scan_time.count());
}

// The sizes are 1024, 65536 and 1048576 bytes, and the times are fitted to a linear curve, so
// growth beyond linear shows as a poor fit.
BENCHMARK(BM_ExtractValidTrades)
    ->Arg(1 << 10)
    ->Arg(1 << 16)
    ->Arg(1 << 20)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

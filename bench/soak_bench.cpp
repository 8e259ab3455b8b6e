// A long run of scan ticks in one process against a stand-in OCR program: resident memory after
// the first 100 ticks and after all of them, and a tick's time against the stand-in's own run.
// The toolkit's clock is moved on by a second after every tick, so each tick's re-armed timer
// runs the next one at once and no timers pile up. Needs a display (DISPLAY).
//
//   soak_bench [--soak_ticks=N] [benchmark options]     (N defaults to 10000)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ocr_alone.h"
#include "relay/ocr.h"
#include "relay/scan.h"
#include "relay/startup.h"
#include "relay/state.h"
#include "relay/toolkit.h"

namespace {

using Clock = std::chrono::steady_clock;

long soak_ticks = 10000;

// The toolkit's clock: real time plus the seconds the soak has skipped.
long skipped_ms = 0;

void shifted_time(Tcl_Time* time, ClientData) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long us =
        std::chrono::duration_cast<std::chrono::microseconds>(now).count() + skipped_ms * 1000LL;
    time->sec = static_cast<long>(us / 1000000);
    time->usec = static_cast<long>(us % 1000000);
}

void unscaled(Tcl_Time*, ClientData) {}

long resident_kib() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The stand-in answers one of two commands, so that some ticks rewrite the command file and
// others print "Ok".
std::string write_fake_ocr(const std::string& dir) {
    const std::string path = dir + "/ocr";
    std::ofstream(path) << "#!/bin/sh\n"
                           "if [ $(($$ % 2)) -eq 0 ]; then echo buy,1.5; else echo sell,0.25; fi"
                           " > \"$2.txt\"\n";
    ::chmod(path.c_str(), 0755);
    return path;
}

// Console lines of the ticks go to /dev/null while the soak runs.
class QuietStdout {
  public:
    QuietStdout() : saved_(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

  private:
    int saved_;
};

void BM_SoakScanTicks(benchmark::State& state) {
    std::string dir_template = relay::temporary_directory() + "/relay-soak-XXXXXX";
    if (mkdtemp(dir_template.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string dir = dir_template;
    const std::string fake = write_fake_ocr(dir);

    auto tk = std::make_unique<relay::Toolkit>();
    relay::root = relay::Toplevel(tk.get(), ".");
    relay::configure_scan_frame(*tk);
    tk->call({"update"});
    relay::tesseract_cmd = fake;
    relay::file_path = dir + "/1_commands.txt";
    relay::last_command.clear();
    Tcl_SetTimeProc(shifted_time, unscaled, nullptr);

    long after_100 = 0, after_all = 0, ran = 0;
    Clock::duration ticking{};
    for (auto _ : state) {
        QuietStdout quiet;
        const auto start = Clock::now();
        relay::scan_for_alert();
        for (ran = 1; ran < soak_ticks; ++ran) {
            if (ran == 100) {
                after_100 = resident_kib();
            }
            // The re-armed timer is due a second later: skip the second and let it run.
            skipped_ms += 1000;
            if (Tcl_DoOneEvent(TCL_TIMER_EVENTS | TCL_DONT_WAIT) == 0) {
                break;  // a tick failed and armed nothing
            }
        }
        ticking = Clock::now() - start;
        after_all = resident_kib();
    }
    if (ran < soak_ticks) {
        state.SkipWithError(("the chain ended after " + std::to_string(ran) + " ticks").c_str());
    }

    constexpr int kAlone = 200;
    const auto alone_start = Clock::now();
    for (int i = 0; i < kAlone; ++i) {
        bench::run_ocr_alone(fake, dir + "/alone.PNG", dir + "/alone");
    }
    const auto alone = Clock::now() - alone_start;

    const double tick_ms = std::chrono::duration<double, std::milli>(ticking).count() / ran;
    const double alone_ms = std::chrono::duration<double, std::milli>(alone).count() / kAlone;
    state.counters["ticks"] = static_cast<double>(ran);
    state.counters["rss_after_100_kib"] = static_cast<double>(after_100);
    state.counters["rss_after_all_kib"] = static_cast<double>(after_all);
    state.counters["rss_growth_kib"] = static_cast<double>(after_all - after_100);
    state.counters["tick_ms"] = tick_ms;
    state.counters["ocr_alone_ms"] = alone_ms;
    state.counters["tick_per_ocr_alone"] = tick_ms / alone_ms;

    Tcl_SetTimeProc(nullptr, nullptr, nullptr);
    relay::reset_state();
    tk.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_SoakScanTicks)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    // Our own flag first; the rest belongs to the benchmark library.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        constexpr const char* kFlag = "--soak_ticks=";
        if (std::strncmp(argv[i], kFlag, std::strlen(kFlag)) == 0) {
            soak_ticks = std::max(1L, std::atol(argv[i] + std::strlen(kFlag)));
        } else {
            rest.push_back(argv[i]);
        }
    }
    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

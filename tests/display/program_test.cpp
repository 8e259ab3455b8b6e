// The relay program as a whole: what it prints, how it ends, which exit code it gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "relay/toolkit.h"
#include "support/child.h"
#include "support/files.h"
#include "support/xwin.h"

namespace {

using namespace std::chrono_literals;
using relay_test::Child;
using relay_test::XConnection;

const std::string kRelay = RELAY_BINARY_DIR "/relay";
const char* kFrame = "Khung cảnh báo";
const char* kSetUp = "Bắt đầu đọc";

TEST(Program, CloseRequestOnTheScanFrameEndsWithZeroAndTakesTheSetUpWindow) {
    XConnection x;
    Child relay({kRelay});
    const auto frame = x.find_window(kFrame, 10s);
    const auto setup = x.find_window(kSetUp, 10s);
    ASSERT_TRUE(frame && setup) << relay.err();
    // Timers are pending (size reset, console clearing, clean-up): they must not hold the loop.
    x.request_close(*frame);
    EXPECT_EQ(relay.wait(10s), 0) << relay.err();
    EXPECT_FALSE(x.exists(*setup));
    // Closed before the first size reset: the clean-up line is all there is.
    const std::string out = relay.out();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("] Bộ nhớ đã được giải phóng.\n"), std::string::npos) << out;
    EXPECT_EQ(relay.err(), "");
}

TEST(Program, ClosingOnlyTheSetUpWindowLeavesTheRelayRunning) {
    XConnection x;
    Child relay({kRelay});
    const auto frame = x.find_window(kFrame, 10s);
    const auto setup = x.find_window(kSetUp, 10s);
    ASSERT_TRUE(frame && setup) << relay.err();
    x.request_close(*setup);
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(relay.running());
    EXPECT_FALSE(x.exists(*setup));
    EXPECT_TRUE(x.exists(*frame));
    x.request_close(*frame);
    EXPECT_EQ(relay.wait(10s), 0) << relay.err();
}

TEST(Program, StartsWithoutAnOcrProgramAndShowsTheFrameAtItsSize) {
    // The installed OCR path is not looked at before a scan: a missing one is no start-up error.
    XConnection x;
    Child relay({RELAY_BINARY_DIR "/relay_missing_ocr"});
    const auto frame = x.find_window(kFrame, 10s);
    ASSERT_TRUE(frame) << relay.err();
    const auto box = x.box(*frame);
    EXPECT_EQ(box.width, 300);
    EXPECT_EQ(box.height, 150);
    x.request_close(*frame);
    EXPECT_EQ(relay.wait(10s), 0) << relay.err();
}

TEST(Program, NoDisplayEndsTheStartUpWithOneAndNothingOnStdout) {
    Child relay({"/usr/bin/env", "-u", "DISPLAY", kRelay});
    EXPECT_EQ(relay.wait(10s), 1);
    EXPECT_EQ(relay.out(), "");
    EXPECT_NE(relay.err().find("Fatal error in start-up"), std::string::npos) << relay.err();
    EXPECT_NE(relay.err().find("TclError: "), std::string::npos) << relay.err();
}

// True once the process has a handler for SIGINT, as /proc shows it.
bool catches_sigint(int pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const unsigned long long bit = 1ull << (SIGINT - 1);
    do {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("SigCgt:") && (std::stoull(line.substr(7), nullptr, 16) & bit)) {
                return true;
            }
        }
        std::this_thread::sleep_for(200us);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

const std::regex kCleanUpLine(
    R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] Bộ nhớ đã được giải phóng\.\n)");

TEST(Program, InterruptWhileTheToolkitStartsEndsTheStartUpWithOne) {
    // Tcl's own library variable points at an init.tcl that holds the relay inside the
    // toolkit's start until the test opens the gate.
    const std::string real_library = [] {
        relay::Toolkit tk;
        return tk.call({"info", "library"});
    }();
    relay_test::TempDir dir;
    const std::string reached = (dir / "reached").string(), gate = (dir / "gate").string();
    std::ofstream(dir / "init.tcl") << "close [open {" << reached << "} w]\n"
                                    << "while {![file exists {" << gate << "}]} { after 5 }\n"
                                    << "set tcl_library {" << real_library << "}\n"
                                    << "source [file join $tcl_library init.tcl]\n";
    Child relay({kRelay}, {"TCL_LIBRARY=" + dir.path().string()});
    for (int i = 0; i < 500 && !std::filesystem::exists(reached); ++i) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(std::filesystem::exists(reached)) << relay.err();
    relay.signal(SIGINT);
    std::ofstream{gate};
    EXPECT_EQ(relay.wait(10s), 1);
    EXPECT_EQ(relay.out(), "");
    const std::string err = relay.err();
    EXPECT_TRUE(err.starts_with("Fatal error in start-up\n")) << err;
    EXPECT_TRUE(err.ends_with("\nKeyboardInterrupt: interrupted from the console\n")) << err;
}

TEST(Program, InterruptAtAnyMomentOfTheStartUpEndsItWithOne) {
    // Moments after the handler is in place; -1: as the clean-up line, the start-up's last
    // step, shows.
    for (const auto delay : {0ms, 2ms, 5ms, 20ms, 50ms, 100ms, -1ms}) {
        SCOPED_TRACE(delay < 0ms ? "as the clean-up line shows"
                                 : std::to_string(delay.count()) + " ms after the handler");
        Child relay({kRelay});
        ASSERT_TRUE(catches_sigint(relay.pid(), 10s)) << relay.err();
        if (delay < 0ms) {
            ASSERT_TRUE(relay.wait_for_out("\n", 10s)) << relay.err();
        } else {
            std::this_thread::sleep_for(delay);
        }
        relay.signal(SIGINT);
        EXPECT_EQ(relay.wait(10s), 1) << relay.err();
        // The start-up's report, or the loop's once the start-up has ended.
        const std::string err = relay.err();
        EXPECT_TRUE(err.starts_with("Fatal error in start-up\n") ||
                    err.starts_with("Fatal error in the event loop\n"))
            << err;
        EXPECT_TRUE(err.ends_with("\nKeyboardInterrupt: interrupted from the console\n")) << err;
        const std::string out = relay.out();
        EXPECT_TRUE(out.empty() || std::regex_match(out, kCleanUpLine)) << out;
    }
}

TEST(Program, InterruptWhileWaitingEndsTheLoopWithOne) {
    XConnection x;
    Child relay({kRelay});
    ASSERT_TRUE(x.find_window(kFrame, 10s)) << relay.err();
    ASSERT_TRUE(relay.wait_for_out("\n", 5s));
    relay.signal(SIGINT);
    EXPECT_EQ(relay.wait(10s), 1);
    EXPECT_NE(relay.err().find("KeyboardInterrupt: "), std::string::npos) << relay.err();
}

}  // namespace

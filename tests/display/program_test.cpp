// The relay program as a whole: what it prints, how it ends, which exit code it gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include "support/child.h"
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

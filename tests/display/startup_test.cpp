// The start-up in this process: the scan frame, the set-up window, the housekeeping timers and
// the callback error rule.
#include <gtest/gtest.h>
// X11 after gtest: its macros clash with gtest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <tcl.h>
#include <tk.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <vector>

#include "link/setup_window.h"
#include "relay/housekeeping.h"
#include "relay/startup.h"
#include "relay/state.h"

namespace relay {
namespace {

class StartUp : public ::testing::Test {
  protected:
    // The X display to start on; "" keeps DISPLAY.
    virtual const char* display() { return ""; }
    void SetUp() override {
        reset_state();
        const char* wanted = display();
        if (*wanted != '\0') {
            saved_display_ = std::getenv("DISPLAY");
            setenv("DISPLAY", wanted, 1);
        }
        testing::internal::CaptureStdout();
        tk_ = start_up("/nonexistent/tesseract");
        startup_out_ = testing::internal::GetCapturedStdout();
        tk_->call({"update"});
    }
    void TearDown() override {
        reset_state();
        tk_.reset();
        if (!saved_display_.empty()) {
            setenv("DISPLAY", saved_display_.c_str(), 1);
        }
    }
    std::string call(std::initializer_list<std::string_view> words) { return tk_->call(words); }

    std::unique_ptr<Toolkit> tk_;
    std::string startup_out_;
    std::string saved_display_;
};

// Always on top only shows under a window manager.
class StartUpUnderWindowManager : public StartUp {
  protected:
    const char* display() override {
        const char* wm = std::getenv("RELAY_WM_DISPLAY");
        if (wm == nullptr) {
            // A function that returns a value cannot use ASSERT; gtest reports the exception as a
            // failure of SetUp.
            throw std::runtime_error(
                "RELAY_WM_DISPLAY is not set: run under tests/with-display.sh");
        }
        return wm;
    }
};

// The toolkit's clock stands still from before the start-up on and moves only when a test
// sets it, so that the timers fall due at exact points.
class StartUpOnAStoppedClock : public StartUp {
  protected:
    void SetUp() override {
        Tcl_QueryTimeProc(&saved_get_, &saved_scale_, &saved_data_);
        Tcl_GetTime(&start_);
        Tcl_SetTimeProc(stopped_time, unscaled, this);
        StartUp::SetUp();
    }
    void TearDown() override {
        StartUp::TearDown();
        Tcl_SetTimeProc(saved_get_, saved_scale_, saved_data_);
    }

    // Sets the clock to ms after the start-up and runs what has fallen due; gives its output.
    std::string run_at(long ms) {
        elapsed_ms_ = ms;
        testing::internal::CaptureStdout();
        tk_->process_pending_events();
        return testing::internal::GetCapturedStdout();
    }

  private:
    static void stopped_time(Tcl_Time* time, ClientData data) {
        const auto* self = static_cast<const StartUpOnAStoppedClock*>(data);
        const long long us =
            self->start_.sec * 1'000'000LL + self->start_.usec + self->elapsed_ms_ * 1'000LL;
        time->sec = static_cast<long>(us / 1'000'000);
        time->usec = static_cast<long>(us % 1'000'000);
    }
    static void unscaled(Tcl_Time*, ClientData) {}

    Tcl_GetTimeProc* saved_get_ = nullptr;
    Tcl_ScaleTimeProc* saved_scale_ = nullptr;
    ClientData saved_data_ = nullptr;
    Tcl_Time start_{};
    long elapsed_ms_ = 0;
};

TEST_F(StartUpOnAStoppedClock, EachTimerFallsDueAfterItsOwnDelay) {
    const struct {
        long at_ms;
        int resets, clearings, clean_ups;
    } steps[] = {
        // The first runs, and each first re-arm, a millisecond early and on time.
        {5'999, 0, 0, 0},     {6'000, 1, 0, 0},      {11'999, 0, 0, 0},     {12'000, 1, 0, 0},
        {179'999, 1, 0, 0},  // the size reset, late: next due at 185,999
        {180'000, 0, 1, 0},   {359'999, 1, 0, 0},    {360'000, 0, 1, 0},    {5'399'999, 1, 1, 0},
        {5'400'000, 0, 0, 1}, {10'799'999, 1, 1, 0}, {10'800'000, 0, 0, 1},
    };
    const auto count = [](const std::string& out, const std::string& line) {
        int n = 0;
        for (auto at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) {
            ++n;
        }
        return n;
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at_ms);
        const std::string out = run_at(step.at_ms);
        EXPECT_EQ(count(out, "Refresh\n"), step.resets) << out;
        EXPECT_EQ(count(out, "Đang chạy\n"), step.clearings) << out;
        EXPECT_EQ(count(out, "] Bộ nhớ đã được giải phóng.\n"), step.clean_ups) << out;
        EXPECT_EQ(tk_->pending_timers(), 3u);
    }
}

TEST_F(StartUp, PrintsOnlyTheCleanUpLineAndArmsThreeTimers) {
    EXPECT_TRUE(std::regex_match(
        startup_out_,
        std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] Bộ nhớ đã được giải phóng\.\n)")))
        << startup_out_;
    // Size reset, console clearing, and the clean-up's own next run.
    EXPECT_EQ(tk_->pending_timers(), 3u);
    EXPECT_TRUE(file_path.empty());
    EXPECT_TRUE(last_command.empty());
    EXPECT_EQ(tesseract_cmd, "/nonexistent/tesseract");
}

// A property of Tk's wrapper window, the parent of the frame, where the window system's hints go.
std::vector<unsigned long> wrapper_property(Toolkit& tk, const char* name, Atom type) {
    Display* display = Tk_Display(Tk_MainWindow(tk.interp()));
    ::Window root_window, wrapper, *children = nullptr;
    unsigned int child_count = 0;
    if (!XQueryTree(display, std::stoul(tk.call({"winfo", "id", "."}), nullptr, 0), &root_window,
                    &wrapper, &children, &child_count)) {
        throw std::runtime_error("no wrapper window");
    }
    if (children != nullptr) {
        XFree(children);
    }
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, wrapper, XInternAtom(display, name, False), 0, 64, False, type,
                           &actual, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        const auto* items = reinterpret_cast<unsigned long*>(data);
        values.assign(items, items + count);
        XFree(data);
    }
    return values;
}

// Raising the frame has Tk make its window, so opacity and always on top reach the window
// system at once, with no pass of the event loop between the settings.
TEST_F(StartUp, ScanFrameOpacityReachesTheWindowSystem) {
    EXPECT_DOUBLE_EQ(std::stod(call({"wm", "attributes", ".", "-alpha"})), 0.3);
    EXPECT_EQ(wrapper_property(*tk_, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL),
              std::vector<unsigned long>{0x4CCCCCCCul});
}

TEST_F(StartUpUnderWindowManager, ScanFrameHasItsSixSettings) {
    EXPECT_EQ(call({"wm", "title", "."}), "Khung cảnh báo");
    EXPECT_EQ(call({"winfo", "width", "."}), "300");
    EXPECT_EQ(call({"winfo", "height", "."}), "150");
    EXPECT_EQ(call({"wm", "attributes", ".", "-topmost"}), "1");
    EXPECT_DOUBLE_EQ(std::stod(call({"wm", "attributes", ".", "-alpha"})), 0.3);
    EXPECT_EQ(call({".", "cget", "-background"}), "black");
    EXPECT_EQ(call({"winfo", "children", "."}), ".file_window");

    EXPECT_EQ(wrapper_property(*tk_, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL),
              std::vector<unsigned long>{0x4CCCCCCCul});
    // The window manager keeps the frame above: it says so in the state it sets.
    Display* display = Tk_Display(Tk_MainWindow(tk_->interp()));
    const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    const auto is_above = [&] {
        const auto state = wrapper_property(*tk_, "_NET_WM_STATE", XA_ATOM);
        return std::find(state.begin(), state.end(), above) != state.end();
    };
    for (int i = 0; i < 100 && !is_above(); ++i) {
        Tcl_Sleep(20);
        tk_->process_pending_events();
    }
    EXPECT_TRUE(is_above());
}

TEST_F(StartUp, SetUpWindowHoldsFiveWidgetsInOrder) {
    const std::string w = file_window.path();
    EXPECT_EQ(call({"wm", "title", w}), "Bắt đầu đọc");
    EXPECT_EQ(call({"winfo", "width", w}), "400");
    EXPECT_EQ(call({"winfo", "height", w}), "300");
    EXPECT_EQ(call({"winfo", "toplevel", w}), w);

    struct Expected {
        const char* cls;
        const char* text;
        const char* pady;
    };
    // The rows stand in packing order, from top to bottom. The entry has no caption, so its text
    // is null and not compared.
    const Expected expected[] = {{"Label", "Chọn thư mục MQL5\\Files ở ô dưới", "10"},
                                 {"Entry", nullptr, "0"},
                                 {"Button", "Chọn thư mục", "5"},
                                 {"Button", "Kết nối EA", "10"},
                                 {"Button", "Start", "10"}};
    Tcl_Obj* list = Tcl_NewStringObj(call({"pack", "slaves", w}).c_str(), -1);
    // A new Tcl object starts without references. items points into this list, so the reference is
    // held until the loop is done.
    Tcl_IncrRefCount(list);
    int n = 0;
    Tcl_Obj** items = nullptr;
    ASSERT_EQ(Tcl_ListObjGetElements(tk_->interp(), list, &n, &items), TCL_OK);
    ASSERT_EQ(n, 5);
    // Nothing but the five packed widgets.
    EXPECT_EQ(call({"winfo", "children", w}), Tcl_GetString(list));
    for (int i = 0; i < n; ++i) {
        const std::string widget = Tcl_GetString(items[i]);
        SCOPED_TRACE(widget);
        EXPECT_EQ(call({"winfo", "class", widget}), expected[i].cls);
        if (expected[i].text != nullptr) {
            EXPECT_EQ(call({widget, "cget", "-text"}), expected[i].text);
        }
        const std::string info = call({"pack", "info", widget});
        EXPECT_NE(info.find(std::string("-pady ") + expected[i].pady), std::string::npos) << info;
        EXPECT_NE(info.find("-side top"), std::string::npos) << info;
        EXPECT_NE(info.find("-fill none"), std::string::npos) << info;
    }
    Tcl_DecrRefCount(list);
    EXPECT_EQ(call({file_path_entry, "cget", "-width"}), "50");
    EXPECT_EQ(call({file_path_entry, "get"}), "");
}

TEST_F(StartUp, SizeResetRestoresTheSizeWithoutMovingTheFrame) {
    // Both size and place differ from the start, so the checks can tell a restored size from a
    // frame that was also moved.
    call({"wm", "geometry", ".", "520x410+40+70"});
    call({"update"});
    testing::internal::CaptureStdout();
    reset_scan_window();
    // The new geometry takes effect only once Tk has served its events.
    call({"update"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Refresh\n");
    EXPECT_EQ(root.width(), 300);
    EXPECT_EQ(root.height(), 150);
    EXPECT_EQ(root.x(), 40);
    EXPECT_EQ(root.y(), 70);
    // The three timers from start-up and the one this call armed for its next run.
    EXPECT_EQ(tk_->pending_timers(), 4u);
}

TEST_F(StartUp, ConsoleClearingClearsThenPrintsAndRearms) {
    const char* saved = std::getenv("TERM");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string term = saved ? saved : "";
    setenv("TERM", "xterm", 1);
    // gtest captures at the file descriptor, so the output of a command started by the relay is
    // caught as well.
    testing::internal::CaptureStdout();
    clear_console_log();
    const std::string out = testing::internal::GetCapturedStdout();
    saved ? setenv("TERM", term.c_str(), 1) : unsetenv("TERM");
    // The terminal's clear sequence comes first, then the line, first on the cleared screen.
    ASSERT_GE(out.size(), std::string("Đang chạy\n").size());
    EXPECT_EQ(out.substr(out.size() - std::string("Đang chạy\n").size()), "Đang chạy\n");
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(tk_->pending_timers(), 4u);

    // Without a terminal the command fails; that is no error.
    unsetenv("TERM");
    testing::internal::CaptureStdout();
    clear_console_log();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Đang chạy\n");
    saved ? setenv("TERM", term.c_str(), 1) : unsetenv("TERM");
}

TEST_F(StartUp, CleanUpErrorsBecomeALineAndTheChainGoesOn) {
    struct Case {
        const char* message;
        const char* line;
    };
    // The second case has an empty message: the line keeps its prefix and the blank after the
    // colon.
    for (const Case& c : {Case{"heap unavailable", "Lỗi trong release_memory: heap unavailable\n"},
                          Case{"", "Lỗi trong release_memory: \n"}}) {
        const std::size_t before = tk_->pending_timers();
        testing::internal::CaptureStdout();
        release_memory_with([&] { throw std::runtime_error(c.message); });
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        // Compared with the count before, as each round leaves one more timer pending.
        EXPECT_EQ(tk_->pending_timers(), before + 1);
    }
}

TEST_F(StartUp, CleanUpLetsAnInterruptThroughAfterItsRearm) {
    const std::size_t before = tk_->pending_timers();
    testing::internal::CaptureStdout();
    EXPECT_THROW(release_memory_with([] { throw KeyboardInterrupt(); }), KeyboardInterrupt);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(tk_->pending_timers(), before + 1);

    // As a timer's callback it is no callback error: the event loop ends on it and reports it.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run_guarded("release_memory",
                             [] { release_memory_with([] { throw KeyboardInterrupt(); }); }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(tk_->pending_timers(), before + 2);
}

TEST_F(StartUp, FailingCallbackIsReportedAndStopsOnlyItsOwnChain) {
    int good_runs = 0;
    // The function captures itself by reference to arm its next run, so it must outlive its
    // timers. Runs one and two arm another, the third does not.
    std::function<void()> good = [&] {
        ++good_runs;
        if (good_runs < 3) {
            root.after(1, "good_chain", good);
        }
    };
    int bad_runs = 0;
    std::function<void()> bad = [&] {
        ++bad_runs;
        throw Error("the scan failed");
        root.after(1, "bad_chain", bad);  // never reached: the chain ends
    };
    root.after(1, "good_chain", good);
    root.after(1, "bad_chain", bad);
    testing::internal::CaptureStderr();
    // Gives up after 50 rounds of 2 ms, so a broken chain fails the checks below and does not hang
    // the test.
    for (int i = 0; i < 50 && good_runs < 3; ++i) {
        Tcl_Sleep(2);
        tk_->process_pending_events();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(good_runs, 3);
    EXPECT_EQ(bad_runs, 1);
    // rfind with position 0 can match only at the start, so nothing was reported before this.
    EXPECT_EQ(err.rfind("Exception in callback bad_chain\n", 0), 0u) << err;
    // The report names the source file in which the error was thrown.
    EXPECT_NE(err.find("startup_test.cpp"), std::string::npos) << err;
    EXPECT_NE(err.find("\nError: the scan failed\n"), std::string::npos) << err;
    // The three housekeeping timers are still pending.
    EXPECT_EQ(tk_->pending_timers(), 3u);
}

TEST_F(StartUp, ButtonActionErrorsLeaveTheWindowWorking) {
    call({"proc", "failing_action", "", "error {no such folder}"});
    const std::string button = file_window.path() + ".start_btn";
    testing::internal::CaptureStderr();
    // A Tcl error inside an action comes back through the glue as a reported callback error.
    tk_->command("probe_action", [&] { tk_->call({"failing_action"}); });
    call({button, "configure", "-command", "probe_action"});
    call({button, "invoke"});
    // The second press shows that the button still calls its action after the first one failed.
    call({button, "invoke"});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Exception in callback probe_action"), 0u) << err;
    EXPECT_NE(err.find("TclError: no such folder"), std::string::npos) << err;
    // Searching from 10 skips the report that begins at 0, so a match here is the second one.
    EXPECT_NE(err.find("Exception in callback probe_action", 10), std::string::npos) << err;
    EXPECT_EQ(call({"winfo", "exists", button}), "1");
}

// The state and the OCR path come before the toolkit: a toolkit that cannot start finds them set.
TEST(StartUpOrder, StateAndOcrPathAreSetBeforeTheToolkitStarts) {
    file_path = "D:/left/over\\1_commands.txt";
    last_command = "buy,1";
    tesseract_cmd.clear();
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    testing::internal::CaptureStdout();
    EXPECT_THROW(start_up("/nonexistent/tesseract"), TclError);
    const std::string out = testing::internal::GetCapturedStdout();
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(file_path, "");
    EXPECT_EQ(last_command, "");
    EXPECT_EQ(tesseract_cmd, "/nonexistent/tesseract");
    EXPECT_FALSE(root);
}

}  // namespace
}  // namespace relay

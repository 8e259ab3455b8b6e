// The whole road as a user walks it: the real relay, clicked with X events, its folder typed
// into Tk's directory chooser, an alert window of another program under the scan frame read by
// the installed Tesseract, and a close request at the end.
#include <gtest/gtest.h>
// X11 after gtest: its macros clash with gtest's names.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "link/companion.h"
#include "relay/toolkit.h"
#include "relay/writer.h"
#include "support/child.h"
#include "support/files.h"
#include "support/xwin.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using relay_test::lines_of;
using relay_test::read_file;

namespace {

// The window titles are how the tests find the relay: XConnection looks for both, and find_relay
// recognises the right Tk application by the first.
const char* kFrame = "Khung cảnh báo";
const char* kSetUp = "Bắt đầu đọc";
const std::string kExecuted(relay::kExecutedMessage);
const std::string kNotRead(relay::kNotReadMessage);
// The widget path that Tk's own script dialog uses. The button, entry and list paths below are
// built on it and depend on the inner layout of that dialog.
const std::string kChooser = ".__tk_choosedir";
// Where the user puts the alert and the scan frame over it, away from the set-up window.
constexpr int kAlertX = 700, kAlertY = 400;

// lines() drops these two lines, so waits, line counts and the expected sequence need not allow
// for them.
bool is_housekeeping(const std::string& line) {
    return line == "Refresh" || line == "Đang chạy";
}

// The user's desk: the relay, another program's alert window, the mouse and the keyboard.
class Desk {
  public:
    // The members' order matters: the X connection exists first, then the relay starts, then the
    // alert's own Tk. If the constructor throws, the destructor of Desk does not run, but the
    // members already built are still destroyed.
    explicit Desk(const std::string& program = RELAY_BINARY_DIR "/relay") : relay_({program}) {
        frame_ = x_.find_window(kFrame, 10s);
        setup_ = x_.find_window(kSetUp, 10s);
        if (!frame_ || !setup_) {
            throw std::runtime_error("the relay's windows did not show: " + relay_.err());
        }
        // Has to come before the first ask(), which sends its script to the application name found
        // here.
        find_relay();
        // The set-up window goes aside, the scan frame over the place of the alert.
        move(*setup_, 1200, 100);
        move(*frame_, kAlertX, kAlertY);
        // The move goes through the X server, so the relay learns of it later; its own Tk is asked
        // until it reports the new place.
        wait_until([&] { return ask("winfo x .") == std::to_string(kAlertX); }, 5s);

        alert_.call({"wm", "title", ".", "alert"});
        // The same place and size as the scan frame, so the alert fills the area that is scanned.
        alert_.call({"wm", "geometry", ".",
                     "300x150+" + std::to_string(kAlertX) + "+" + std::to_string(kAlertY)});
        alert_.call({".", "configure", "-background", "white"});
        alert_.call({"label", ".text", "-font", "Helvetica 20", "-foreground", "black",
                     "-background", "white"});
        alert_.call({"place", ".text", "-relx", "0.5", "-rely", "0.5", "-anchor", "center"});
        alert_.call({"update"});
    }

    ~Desk() {
        // Ends the relay when a failed assertion left the test early. After an explicit close()
        // the process is gone and nothing is left to do.
        if (relay_.running()) {
            close();
        }
    }

    relay_test::Child& relay() { return relay_; }

    void show_alert(const std::string& text) {
        alert_.call({".text", "configure", "-text", text});
        // Draws the new text before returning, so that a following scan can find it on the screen.
        alert_.call({"update"});
    }

    // A read-only question to the relay's Tk.
    std::string ask(const std::string& script) { return alert_.call({"send", app_, script}); }

    void press(const std::string& button) { click(".file_window." + button); }

    void choose_folder(const fs::path& folder) {
        open_chooser_and_type(folder);
        // A failed ASSERT in the helper returns from the helper alone, so the failure has to be
        // passed on here by hand.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        // The first OK moves the chooser into the folder, the next one accepts it.
        for (int i = 0; i < 4 && chooser_shown(); ++i) {
            // Up to four clicks with a second of waiting after each; the loop ends as soon as the
            // chooser has gone, so no click goes to a closed dialog.
            click(kChooser + ".contents.f2.ok");
            wait_until([&] { return !chooser_shown(); }, 1s);
        }
        ASSERT_FALSE(chooser_shown()) << "the chooser did not accept " << folder;
    }

    // Goes into parent and double-clicks its one subfolder in the chooser's list, whose names
    // Tk reads from the file system itself; OK then accepts that folder.
    void choose_folder_in_list(const fs::path& parent) {
        open_chooser_and_type(parent);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        // Builds a condition for wait_until that compares the chooser's current folder with the
        // given one. It holds its own copy of the path.
        const auto inside = [&](const fs::path& folder) {
            return [this, folder] {
                return ask("set ::tk::dialog::file::__tk_choosedir(selectPath)") == folder.string();
            };
        };
        click(kChooser + ".contents.f2.ok");
        ASSERT_TRUE(wait_until(inside(parent), 5s)) << "the chooser did not go into " << parent;
        const std::string list = kChooser + ".contents.icons.cHull.canvas";
        // This is Tcl text and not an item number: the relay evaluates it anew in each script that
        // contains it. Index 0 is the right entry because the wait below insists on exactly one
        // text item.
        const std::string item = "[lindex [" + list + " find withtag text] 0]";
        ASSERT_TRUE(
            wait_until([&] { return ask("llength [" + list + " find withtag text]") == "1"; }, 5s));
        const fs::path folder = parent / ask(list + " itemcget " + item + " -text");
        // bbox gives canvas coordinates, and adding the canvas's screen position turns their
        // middle into a point for the mouse. With rootx 500 and an entry from 20 to 60 the result
        // is 540. This holds while the list is not scrolled.
        const std::string at = ask(
            "lassign [" + list + " bbox " + item + "] x1 y1 x2 y2; list [expr {[winfo rootx " +
            list + "] + ($x1 + $x2) / 2}] [expr {[winfo rooty " + list + "] + ($y1 + $y2) / 2}]");
        int x = 0, y = 0;
        std::sscanf(at.c_str(), "%d %d", &x, &y);
        xdotool({"mousemove", std::to_string(x), std::to_string(y)});
        pause(100ms);
        // Two clicks 80 ms apart at the same point, close enough for Tk to take them as a double
        // click.
        xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
        ASSERT_TRUE(wait_until(inside(folder), 5s)) << "the chooser did not go into " << folder;
        click(kChooser + ".contents.f2.ok");
        ASSERT_TRUE(wait_until([&] { return !chooser_shown(); }, 5s)) << "the chooser stays open";
    }

    void close() {
        x_.request_close(*frame_);
        // Waits for the relay's end, so output read afterwards is complete; the result is kept for
        // exit_code(), which is empty until then.
        exit_code_ = relay_.wait(10s);
    }
    std::optional<int> exit_code() const { return exit_code_; }

    // The relay's console lines so far, the housekeeping lines left out.
    std::vector<std::string> lines() {
        std::string out = relay_.out();
        // The relay may be in the middle of a line: "a\nb" is cut to "a\n". Without any newline,
        // npos + 1 wraps to 0 and everything is dropped.
        out.erase(out.find_last_of('\n') + 1);  // whole lines only
        std::vector<std::string> lines;
        for (auto& line : lines_of(out)) {
            if (!is_housekeeping(line)) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // Consumes lines until one satisfies pred and returns it; "" after the timeout.
    template <class Pred>
    std::string await(Pred pred, std::chrono::milliseconds timeout = 20s) {
        std::string found;
        wait_until(
            [&] {
                // The output is read afresh at each poll, and seen_ remembers across calls how far
                // it has been examined. Lines that did not match are used up as well, so a later
                // await finds only newer ones.
                const auto all = lines();
                while (seen_ < all.size()) {
                    // The counter moves on before the test's outcome is known, which is why the
                    // match sits at seen_ - 1 and is not found a second time.
                    if (pred(all[seen_++])) {
                        found = all[seen_ - 1];
                        return true;
                    }
                }
                return false;
            },
            timeout);
        return found;
    }
    std::string await_line(const std::string& line) {
        // Returns the line itself or "", so an ASSERT_EQ on the result shows at once that the wait
        // ran out.
        return await([&](const std::string& l) { return l == line; });
    }
    std::string await_executed() {
        return await([](const std::string& l) { return l.starts_with(kExecuted); });
    }
    std::size_t seen() const { return seen_; }

    // Keeps the alert painted while waiting.
    template <class Pred>
    bool wait_until(Pred pred, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // The alert belongs to this process, so nobody else handles its redraws. Without this
            // call the relay could scan a window that has not been painted.
            alert_.process_pending_events();
            if (pred()) {
                return true;
            }
            // Checked after pred, so the condition is tried at least once, even with a timeout of
            // zero.
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    void pause(std::chrono::milliseconds time) {
        // A condition that is never met makes this a sleep during which the alert stays painted.
        wait_until([] { return false; }, time);
    }

  private:
    void find_relay() {
        const std::string names = alert_.call({"winfo", "interps"});
        const int count = std::stoi(alert_.call({"llength", names}));
        for (int i = 0; i < count; ++i) {
            const std::string name = alert_.call({"lindex", names, std::to_string(i)});
            try {
                // Any Tk application on the display may be in the list, so each is asked for the
                // title of its main window. An error moves on to the next one.
                if (alert_.call({"send", name, "wm title ."}) == kFrame) {
                    app_ = name;
                    return;
                }
            } catch (const relay::TclError&) {
                // a program that has gone
            }
        }
        throw std::runtime_error("the relay's Tk is not reachable by send");
    }

    void open_chooser_and_type(const fs::path& folder) {
        press("choose_directory_btn");
        ASSERT_TRUE(wait_until([&] { return chooser_shown(); }, 10s)) << "no directory chooser";
        // The click gives the entry the keyboard focus; the keys below go to whatever has it.
        click(kChooser + ".contents.f2.ent");
        // The field starts with the current folder: select it all, delete, type ours.
        xdotool({"key", "ctrl+slash", "BackSpace"});
        xdotool({"type", "--delay", "15", folder.string()});
    }

    bool chooser_shown() {
        // The braces leave both commands to expr, whose && skips the second when the first gives
        // 0. That matters because winfo ismapped is an error for a window that does not exist. A
        // chooser that exists but is hidden counts as closed.
        return ask("expr {[winfo exists " + kChooser + "] && [winfo ismapped " + kChooser + "]}") ==
               "1";
    }

    void move(::Window window, int x, int y) {
        XMoveWindow(x_.display(), window, x, y);
        // XMoveWindow merely queues the request; XSync sends it and waits until the server has
        // handled it.
        XSync(x_.display(), False);
    }

    void click(const std::string& widget) {
        const std::string box = ask("list [winfo rootx " + widget + "] [winfo rooty " + widget +
                                    "] [winfo width " + widget + "] [winfo height " + widget + "]");
        int x = 0, y = 0, w = 0, h = 0;
        std::sscanf(box.c_str(), "%d %d %d %d", &x, &y, &w, &h);
        // The middle of the widget: left edge 100 and width 80 give 140. The position is asked for
        // at every click, so moved windows are still hit.
        xdotool({"mousemove", std::to_string(x + w / 2), std::to_string(y + h / 2)});
        pause(100ms);
        xdotool({"click", "1"});
        pause(100ms);
    }

    void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/xdotool");
        relay_test::Child tool(args);
        // Waiting for the tool keeps the input in order: its events have been sent before the next
        // step starts.
        if (tool.wait(10s) != 0) {
            throw std::runtime_error("xdotool failed: " + tool.err());
        }
    }

    relay_test::XConnection x_;
    relay_test::Child relay_;
    relay::Toolkit alert_;
    std::optional<::Window> frame_, setup_;
    std::string app_;
    std::size_t seen_ = 0;
    std::optional<int> exit_code_;
};

// "HH:MM:SS,<command>" of an executed line.
std::string entry_of(const std::string& executed_line, const std::string& command) {
    // After a timeout the line is "", shorter than the prefix. The min then gives an empty entry,
    // where substr would throw, and the checks below report the failure.
    const std::string entry =
        executed_line.substr(std::min(executed_line.size(), kExecuted.size()));
    EXPECT_TRUE(executed_line.starts_with(kExecuted)) << executed_line;
    // command is part of the regular expression, so callers escape the dot, as in "buy,1\\.5".
    EXPECT_TRUE(std::regex_match(entry, std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]," + command)))
        << executed_line;
    return entry;
}

// Drops a line when it equals the one before it: Ok, Ok, X, Ok becomes Ok, X, Ok. How many scans
// ran between two steps no longer matters, while the order does.
std::vector<std::string> collapse_repeats(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        if (out.empty() || out.back() != line) {
            out.push_back(line);
        }
    }
    return out;
}

TEST(Road, FromTheFirstClickToTheFileTheEaReads) {
    relay_test::TempDir folder;
    const fs::path commands = folder / "1_commands.txt";
    Desk desk;
    desk.show_alert("buy,1.5");

    desk.choose_folder(folder.path());
    ASSERT_EQ(desk.await_line("1_candlestick.txt đã được tạo."), "1_candlestick.txt đã được tạo.");
    EXPECT_EQ(desk.ask(".file_window.file_path_entry get"), commands.string());
    for (auto name : relay::file_names) {
        // Each file must hold one command word and an amount from 0.01 to 0.10.
        EXPECT_TRUE(
            std::regex_match(read_file(folder / name),
                             std::regex("(buy|long|closelongshort|sell|short),0\\.(0[1-9]|10)")))
            << name;
    }

    desk.press("start_btn");
    // The time stamp can't be known beforehand, so the entry is taken from the console line and
    // the file is compared with it.
    const std::string buy = entry_of(desk.await_executed(), "buy,1\\.5");
    EXPECT_EQ(read_file(commands), buy + "\n");
    // The writer prints "Ok" when the command text has not changed, so another scan has run by
    // now. The file must still hold the first entry with its old time stamp.
    ASSERT_EQ(desk.await_line("Ok"), "Ok");
    EXPECT_EQ(read_file(commands), buy + "\n");

    desk.show_alert("sell,0.25");
    const std::string sell = entry_of(desk.await_executed(), "sell,0\\.25");
    EXPECT_EQ(read_file(commands), sell + "\n");
    ASSERT_EQ(desk.await_line("Ok"), "Ok");
    EXPECT_EQ(read_file(commands), sell + "\n");

    desk.press("create_file_btn");
    ASSERT_EQ(desk.await_line("EA đã được kết nối"), "EA đã được kết nối");
    EXPECT_EQ(read_file(commands), "");
    // last_command still holds the sell command after the file was emptied, so the writer returns
    // before it opens the file.
    ASSERT_EQ(desk.await_line("Ok"), "Ok");  // the same alert: the emptied file stays so
    EXPECT_EQ(read_file(commands), "");

    desk.close();
    EXPECT_EQ(desk.exit_code(), 0);
    EXPECT_EQ(desk.relay().err(), "");

    // The console in order, each run of "Ok" counted once.
    std::vector<std::string> expected = {"clean-up"};
    for (auto name : relay::file_names) {
        expected.push_back(std::string(name) + " đã được tạo.");
    }
    for (auto line : {kExecuted + buy, std::string("Ok"), kExecuted + sell, std::string("Ok"),
                      std::string("EA đã được kết nối"), std::string("Ok")}) {
        expected.push_back(line);
    }
    // lines() starts from the beginning whatever has been awaited, so this is the complete console
    // output of the run.
    auto printed = collapse_repeats(desk.lines());
    ASSERT_FALSE(printed.empty());
    EXPECT_TRUE(printed[0].ends_with("] Bộ nhớ đã được giải phóng.")) << printed[0];
    // The first line carries a time stamp; once its ending has been checked, a fixed word stands
    // in for it in the comparison.
    printed[0] = "clean-up";
    EXPECT_EQ(printed, expected);
}

TEST(Road, AFolderNamedBeyondTheBasicPlaneGetsItsFilesAndItsCommandFile) {
    // Tcl keeps such characters as surrogate halves; the operating system must see UTF-8.
    // The folder is picked in the chooser's list: typed text would reach Tk as UTF-8 already.
    relay_test::TempDir parent;
    // Two characters of four UTF-8 bytes each, between spaces. The folder has to be the sole entry
    // of its parent, because the chooser helper waits for exactly one name in the list.
    const fs::path folder = parent / "MQL5 \xF0\x9F\x98\x80\xF0\xA0\x80\x80 Files";
    fs::create_directory(folder);
    const fs::path commands = folder / "1_commands.txt";
    Desk desk;
    desk.show_alert("buy,1.5");

    desk.choose_folder_in_list(parent.path());
    ASSERT_EQ(desk.await_line("1_candlestick.txt đã được tạo."), "1_candlestick.txt đã được tạo.")
        << desk.relay().err();
    EXPECT_EQ(desk.ask(".file_window.file_path_entry get"), commands.string());
    for (auto name : relay::file_names) {
        EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
    }

    desk.press("start_btn");
    const std::string buy = entry_of(desk.await_executed(), "buy,1\\.5");
    EXPECT_EQ(read_file(commands), buy + "\n");
    desk.close();
    EXPECT_EQ(desk.exit_code(), 0);
    EXPECT_EQ(desk.relay().err(), "");
}

TEST(Road, StartBeforeAnyFolderReportsUnreadUntilOneIsChosen) {
    relay_test::TempDir folder;
    Desk desk;
    desk.show_alert("buy,1.5");

    desk.press("start_btn");
    // With an empty file_path the writer prints this line and returns before it touches
    // last_command.
    ASSERT_EQ(desk.await_line(kNotRead), kNotRead);
    ASSERT_EQ(desk.await_line(kNotRead), kNotRead);  // the chain runs on
    EXPECT_FALSE(fs::exists(folder / "1_commands.txt"));

    desk.choose_folder(folder.path());
    // The unread scans left last_command alone, so the same alert still counts as new once a
    // folder is chosen, without another press of the start button.
    const std::string buy = entry_of(desk.await_executed(), "buy,1\\.5");
    EXPECT_EQ(read_file(folder / "1_commands.txt"), buy + "\n");
    desk.close();
    EXPECT_EQ(desk.exit_code(), 0);
    EXPECT_EQ(desk.relay().err(), "");
}

TEST(Road, AFolderRemovedWhileScanningEndsThatChainOnly) {
    relay_test::TempDir parent;
    const fs::path folder = parent / "Files";
    fs::create_directory(folder);
    Desk desk;
    desk.show_alert("buy,1.5");
    desk.choose_folder(folder);
    desk.press("start_btn");
    // Makes buy the last command and shows that the chain works before its folder is taken away.
    entry_of(desk.await_executed(), "buy,1\\.5");

    fs::remove_all(folder);
    desk.show_alert("sell,0.25");  // a new command: the writer must open the file
    ASSERT_TRUE(desk.wait_until(
        [&] { return desk.relay().err().find("OSError") != std::string::npos; }, 20s))
        << desk.relay().err();
    // The report must be the first thing on stderr, so nothing had failed before the folder went.
    EXPECT_TRUE(desk.relay().err().starts_with("Exception in callback scan_for_alert\n"))
        << desk.relay().err();

    // No further tick of that chain, while the program itself goes on.
    const std::size_t after_failure = desk.lines().size();
    // Long enough for a further scan to print something, had the chain gone on; the line count
    // must stay as it was.
    desk.pause(2500ms);
    EXPECT_EQ(desk.lines().size(), after_failure) << desk.relay().out();
    ASSERT_TRUE(desk.relay().running());

    fs::create_directory(folder);
    desk.press("start_btn");
    // last_command changes after a successful close, so the failed write left it at buy. The
    // restarted chain therefore sees sell as new and writes it.
    const std::string sell = entry_of(desk.await_executed(), "sell,0\\.25");
    EXPECT_EQ(read_file(folder / "1_commands.txt"), sell + "\n");
    desk.close();
    EXPECT_EQ(desk.exit_code(), 0);
}

TEST(Road, AMissingOcrProgramGivesOneReportPerPress) {
    Desk desk(RELAY_BINARY_DIR "/relay_missing_ocr");
    desk.show_alert("buy,1.5");
    const auto reports = [&] {
        const std::string err = desk.relay().err();
        std::size_t n = 0;
        // Counts the reports in the whole of stderr; each search starts one character after the
        // last hit, so no report is counted twice.
        for (auto at = err.find("Exception in callback scan_for_alert"); at != std::string::npos;
             at = err.find("Exception in callback scan_for_alert", at + 1)) {
            ++n;
        }
        return n;
    };
    for (std::size_t press = 1; press <= 2; ++press) {
        desk.press("start_btn");
        // The count has to equal the number of presses, so the second round also shows that a
        // failed chain can be started again.
        ASSERT_TRUE(desk.wait_until([&] { return reports() == press; }, 10s)) << desk.relay().err();
        desk.pause(2500ms);  // a chain that went on would fail again by now
        EXPECT_EQ(reports(), press) << desk.relay().err();
    }
    EXPECT_NE(desk.relay().err().find("TesseractNotFoundError"), std::string::npos)
        << desk.relay().err();
    EXPECT_EQ(desk.lines().size(), 1u) << desk.relay().out();  // the clean-up line alone
    desk.close();
    EXPECT_EQ(desk.exit_code(), 0);
}

}  // namespace

// The scan tick in this process, with a stand-in OCR program that answers a given text and
// keeps the image it was handed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "relay/ocr.h"
#include "relay/scan.h"
#include "relay/state.h"
#include "relay/toolkit.h"
#include "relay/writer.h"
#include "support/files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using relay_test::read_file;

namespace {

const std::string kEmpty = "Không có văn bản nhận diện được.\n";
const std::string kNotRead = std::string(relay::kNotReadMessage) + "\n";

class Tick : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path ocr = dir_ / "ocr";
        std::ofstream(ocr) << "#!/bin/sh\n"
                              "cp \"$1\" '"
                           << (dir_ / "seen.png").string() << "'\ncat '"
                           << (dir_ / "answer").string() << "' > \"$2.txt\"\nexit $(cat '"
                           << (dir_ / "status").string() << "')\n";
        ::chmod(ocr.c_str(), 0755);
        answer("", 0);
        relay::reset_state();
        relay::tesseract_cmd = ocr.string();
        relay::file_path = (dir_ / "1_commands.txt").string();
        tk_ = std::make_unique<relay::Toolkit>();
        relay::root = relay::Toplevel(tk_.get(), ".");
        tk_->call({"wm", "geometry", ".", "200x120+50+60"});
        tk_->call({"update"});
    }
    void TearDown() override {
        relay::reset_state();
        tk_.reset();
    }

    void answer(const std::string& text, int status) {
        std::ofstream(dir_ / "answer", std::ios::binary) << text;
        std::ofstream(dir_ / "status") << status;
    }

    // One tick called directly; gives what it printed.
    std::string tick() {
        ::testing::internal::CaptureStdout();
        // gtest allows one capture of stdout at a time; one left open by an exception would break
        // the next.
        try {
            relay::scan_for_alert();
        } catch (...) {
            ::testing::internal::GetCapturedStdout();
            throw;
        }
        return ::testing::internal::GetCapturedStdout();
    }

    // What timers print while the event loop runs for the given time; their error reports
    // are kept in reports_.
    std::string run_for(std::chrono::milliseconds time) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            // An error in a timer's callback does not come out here as an exception: it is written
            // to stderr and ends up in reports_.
            tk_->process_pending_events();
            std::this_thread::sleep_for(10ms);
        }
        reports_ = ::testing::internal::GetCapturedStderr();
        return ::testing::internal::GetCapturedStdout();
    }

    relay_test::TempDir dir_;
    std::string reports_;
    std::unique_ptr<relay::Toolkit> tk_;
};

TEST_F(Tick, TrimsWhiteSpaceAndSeparatorsBeforeTheExtraction) {
    // printed is the start of the expected line and file the end of the content, since a time
    // stands between them. The escapes are the separators 0x1c to 0x1f and the UTF-8 no-break
    // space. In the last row the blank before the comma keeps "buy ,1.5" from being a command.
    const struct {
        const char* recognised;
        std::string printed;
        const char* file;  // nullptr: not written
    } cases[] = {
        // The first line loses its leading blanks with the whole text; later lines keep theirs.
        {"\x1c\xc2\xa0 \n  buy,1.5\n sell,2\n\x1f", "EA đã thực hiện lệnh: ", ",buy,1.5\n"},
        {"\x1d \n\t\xc2\xa0\x1e\x1f\r\n", kEmpty, nullptr},
        {"", kEmpty, nullptr},
        {"buy ,1.5\nhello\n", kNotRead, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recognised);
        // Each case starts afresh; a command left from the one before would be answered with "Ok"
        // and not written.
        fs::remove(relay::file_path);
        relay::last_command.clear();
        answer(c.recognised, 0);
        const std::string printed = tick();
        EXPECT_TRUE(printed.starts_with(c.printed)) << printed;
        EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line per tick: " << printed;
        if (c.file == nullptr) {
            EXPECT_FALSE(fs::exists(relay::file_path));
            EXPECT_EQ(relay::last_command, "");
        } else {
            EXPECT_TRUE(read_file(relay::file_path).ends_with(c.file));
            EXPECT_EQ(relay::last_command, "buy,1.5");
        }
    }
}

TEST_F(Tick, CapturesTheFrameAtItsCurrentSize) {
    answer("buy,1.5\n", 0);
    tick();
    // Width and height from the PNG header the OCR program was given.
    const std::string png = read_file(dir_ / "seen.png");
    // A PNG has 8 bytes of signature, 4 of length and 4 of chunk type, then width at 16 and height
    // at 20, so both end at byte 24.
    ASSERT_GE(png.size(), 24u);
    const auto be32 = [&](std::size_t at) {
        // The bytes are big-endian. A width of 200 ends in 0xC8, which a signed char would turn
        // negative, hence the casts.
        return (static_cast<unsigned char>(png[at]) << 24) |
               (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 200);
    EXPECT_EQ(be32(20), 120);
}

TEST_F(Tick, EachStartAddsAChainOfItsOwn) {
    answer("buy,1.5\n", 0);
    EXPECT_TRUE(tick().starts_with("EA đã thực hiện lệnh: "));
    EXPECT_EQ(tick(), "Ok\n");
    // Two direct ticks armed two timers, so each round prints two lines: the first round falls at
    // about 1.0 s, the second at about 2.0 s, inside the next call.
    EXPECT_EQ(run_for(1300ms), "Ok\nOk\n");
    EXPECT_EQ(run_for(1000ms), "Ok\nOk\n");
}

TEST_F(Tick, RearmsAfterOneSecondAndAFailedTickEndsItsChain) {
    answer("buy,1.5\n", 0);
    EXPECT_TRUE(tick().starts_with("EA đã thực hiện lệnh: "));
    EXPECT_EQ(run_for(600ms), "");  // not before the second has passed
    // The two waits reach 1.6 s, so they contain the tick at 1.0 s but not the one at 2.0 s, which
    // is left to fail below.
    EXPECT_EQ(run_for(1000ms), "Ok\n");

    // The chain armed by that tick now fails, reports, and is not armed again.
    answer("", 3);
    EXPECT_EQ(run_for(1500ms), "");
    EXPECT_TRUE(reports_.starts_with("Exception in callback scan_for_alert\n")) << reports_;
    EXPECT_NE(reports_.find("TesseractError: exit status 3"), std::string::npos) << reports_;
    EXPECT_EQ(run_for(1500ms), "");
    EXPECT_EQ(reports_, "");
    // Called directly, the error reaches the caller; only a timer's callback turns it into a
    // report.
    EXPECT_THROW(tick(), relay::TesseractError);
}

}  // namespace

#include "relay/writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#endif

#include "base/error.h"
#include "relay/state.h"

namespace {

namespace fs = std::filesystem;
using relay::save_to_file;

#ifdef _WIN32
// Applies to the file only; printed text is compared with a plain \n on both platforms.
constexpr const char* line_end = "\r\n";
#else
constexpr const char* line_end = "\n";
#endif

const std::string not_read(relay::kNotReadMessage);
const std::string executed(relay::kExecutedMessage);

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SaveToFile : public testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        folder_ = fs::temp_directory_path() / ("relay_writer_" + std::to_string(random()));
        ASSERT_TRUE(fs::create_directory(folder_)) << folder_;
        command_file_ = folder_ / "1_commands.txt";
        relay::reset_state();
        relay::file_path = command_file_.string();
    }
    void TearDown() override {
        fs::remove_all(folder_);
        relay::reset_state();
    }

    // Runs save_to_file and returns what it printed.
    static std::string save(const std::vector<std::string>& entries) {
        testing::internal::CaptureStdout();
        try {
            save_to_file(entries);
        } catch (...) {
            // Ends the capture and drops its text. Otherwise stdout would stay redirected and the
            // next CaptureStdout would fail.
            testing::internal::GetCapturedStdout();
            throw;
        }
        return testing::internal::GetCapturedStdout();
    }

    fs::path folder_;
    fs::path command_file_;
};

TEST_F(SaveToFile, WritesTheExactBytes) {
    // Equal entries are both written, while only the last entry is printed. Its command text
    // starts after the first comma, so the later comma and the space in "Close Long, 2" are kept.
    const std::vector<std::string> entries = {"09:05:07,buy,1.5", "09:05:07,buy,1.5",
                                              "09:05:08,Close Long, 2"};
    EXPECT_EQ(save(entries), executed + "09:05:08,Close Long, 2\n");
    EXPECT_EQ(read_bytes(command_file_), std::string("09:05:07,buy,1.5") + line_end +
                                             "09:05:07,buy,1.5" + line_end +
                                             "09:05:08,Close Long, 2" + line_end);
    EXPECT_EQ(relay::last_command, "Close Long, 2");
}

TEST_F(SaveToFile, RewritesWholeFileOnEachChange) {
    // Older, longer content must not survive a shorter rewrite.
    EXPECT_EQ(save({"10:00:00,sell,0.25", "10:00:00,buy,1"}), executed + "10:00:00,buy,1\n");
    EXPECT_EQ(save({"10:00:01,sell,2"}), executed + "10:00:01,sell,2\n");
    EXPECT_EQ(read_bytes(command_file_), std::string("10:00:01,sell,2") + line_end);
    EXPECT_EQ(save({"10:00:02,buy,1"}), executed + "10:00:02,buy,1\n");
    EXPECT_EQ(read_bytes(command_file_), std::string("10:00:02,buy,1") + line_end);
    EXPECT_EQ(relay::last_command, "buy,1");
}

TEST_F(SaveToFile, SameCommandTextPrintsOkAndLeavesTheFile) {
    save({"10:00:00,buy,1.5"});
    const std::string written = read_bytes(command_file_);

    // Newer stamps and new earlier entries do not count: only the last command text does.
    EXPECT_EQ(save({"10:00:05,buy,1.5"}), "Ok\n");
    EXPECT_EQ(save({"10:00:06,sell,3", "10:00:06,buy,1.5"}), "Ok\n");
    // The sell,3 entry from the call above was therefore not written either.
    EXPECT_EQ(read_bytes(command_file_), written);

    // Emptied from outside (the EA connection), the file stays empty while the text is the same.
    std::ofstream(command_file_, std::ios::trunc).close();
    EXPECT_EQ(save({"10:00:07,buy,1.5"}), "Ok\n");
    EXPECT_EQ(fs::file_size(command_file_), 0u);

    // Another case or another way of writing the number is another command text.
    EXPECT_EQ(save({"10:00:08,Buy,1.5"}), executed + "10:00:08,Buy,1.5\n");
    EXPECT_EQ(save({"10:00:09,Buy,1.50"}), executed + "10:00:09,Buy,1.50\n");
}

TEST_F(SaveToFile, NoPathOrNoEntriesPrintsNotRead) {
    EXPECT_EQ(save({}), not_read + "\n");
    relay::file_path.clear();
    EXPECT_EQ(save({"10:00:00,buy,1"}), not_read + "\n");
    // command_file_ still holds the path after the global is cleared, so the absence of the file
    // can be checked.
    EXPECT_FALSE(fs::exists(command_file_));
    EXPECT_TRUE(relay::last_command.empty());
}

TEST_F(SaveToFile, MissingFolderRaisesAndKeepsLastCommand) {
    save({"10:00:00,buy,1"});
    relay::file_path = (folder_ / "gone" / "1_commands.txt").string();
    std::string printed = "unset";
    EXPECT_THROW(printed = save({"10:00:01,sell,2"}), relay::OsError);
    EXPECT_EQ(printed, "unset");
    // Remembering sell,2 here would make the next call with that text print Ok although it never
    // reached a file.
    EXPECT_EQ(relay::last_command, "buy,1");
    // A missing parent folder is not created on the way.
    EXPECT_FALSE(fs::exists(folder_ / "gone"));
}

#ifndef _WIN32
// /dev/full accepts the open and fails every write.
TEST_F(SaveToFile, FailedWriteNeitherReportsNorKeepsTheCommand) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    relay::file_path = "/dev/full";
    // Captures by hand because save discards the output when an exception passes through, and here
    // that output is checked.
    testing::internal::CaptureStdout();
    EXPECT_THROW(save_to_file({"10:00:00,buy,1"}), relay::OsError);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(relay::last_command.empty());
}

TEST_F(SaveToFile, FailedReportKeepsTheOldCommand) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    save({"10:00:00,buy,1"});
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(saved, 0);
    ASSERT_GE(full, 0);
    ::dup2(full, STDOUT_FILENO);
    ::close(full);
    EXPECT_THROW(save_to_file({"10:00:01,sell,2"}), relay::OsError);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);

    EXPECT_EQ(relay::last_command, "buy,1");
    // The next tick with the same text finds it new again and repeats the rewrite.
    EXPECT_EQ(save({"10:00:02,sell,2"}), executed + "10:00:02,sell,2\n");
    EXPECT_EQ(read_bytes(command_file_), std::string("10:00:02,sell,2") + line_end);
}
#endif

#ifdef __linux__
// Runs body in a child process in which the kernel fails the close of the next descriptor
// opened with EIO, the way a network file system reports a write it lost; a seccomp filter
// refuses that one close, so the relay's own code runs unchanged. Returns false where such
// filters are not allowed; out gets the child's standard output and report what body returned.
bool run_with_next_close_failing(const std::function<std::string()>& body, std::string& out,
                                 std::string& report) {
    int out_pipe[2], report_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(report_pipe) != 0) {
        return false;
    }
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out_pipe[1], STDOUT_FILENO);
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        ::close(report_pipe[0]);
        // The lowest free number is the one the next open gets.
        const int next = ::open("/dev/null", O_RDONLY);
        ::close(next);
        constexpr unsigned fd_low_word =
            offsetof(seccomp_data, args[0]) + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close, 0, 3),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, fd_low_word),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(next), 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            ::_exit(2);
        }
        const std::string result = body();
        std::fflush(stdout);
        const bool sent = ::write(report_pipe[1], result.data(), result.size()) ==
                          static_cast<ssize_t>(result.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(out_pipe[1]);
    ::close(report_pipe[1]);
    const auto drain = [](int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return text;
    };
    out = drain(out_pipe[0]);
    report = drain(report_pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) {
        return false;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return true;
}

TEST_F(SaveToFile, FailedCloseHasReportedButKeepsTheOldCommand) {
    save({"10:00:00,buy,1"});
    std::string out, report;
    const bool ran = run_with_next_close_failing(
        [] {
            std::string seen;
            try {
                save_to_file({"10:00:01,sell,2"});
                seen = "no error";
            } catch (const relay::OsError& e) {
                seen = e.code() == std::errc::io_error ? "EIO" : e.what();
            }
            seen += "|" + relay::last_command;
            // The same entries again: the command is still new, and this close goes through.
            save_to_file({"10:00:01,sell,2"});
            return seen + "|" + relay::last_command;
        },
        out, report);
    if (!ran) {
        GTEST_SKIP() << "seccomp filters are not allowed here";
    }
    EXPECT_EQ(report, "EIO|buy,1|sell,2");
    EXPECT_EQ(out, executed + "10:00:01,sell,2\n" + executed + "10:00:01,sell,2\n");
    EXPECT_EQ(read_bytes(command_file_), std::string("10:00:01,sell,2") + line_end);
}
#endif

TEST_F(SaveToFile, EntryWithoutCommaIsRejectedBeforeTheFileIsTouched) {
    // With no comma there is no command text to compare. The path is valid, so the absent file
    // shows that the entry was checked before the file was opened.
    EXPECT_THROW(save({"10:00:00"}), relay::Error);
    EXPECT_FALSE(fs::exists(command_file_));
    EXPECT_TRUE(relay::last_command.empty());
}

}  // namespace

#include "relay/ocr.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "platform/process.h"
#include "relay/png.h"
#include "relay/state.h"

namespace fs = std::filesystem;

namespace relay {
namespace {

// Every test of this file shares one scratch folder; its "tmp" is the temporary directory of
// the run, set before the first recognition finds it.
struct Scratch : testing::Environment {
    static inline fs::path root;
    // Computed at each call because root is still empty until SetUp has run.
    static fs::path tmp() { return root / "tmp"; }
    void SetUp() override {
        char pattern[] = "/tmp/relay-ocr-test.XXXXXX";
        // mkdtemp fills in the X's, which is why the pattern is a local array and not a pointer to
        // a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directory(tmp());
        setenv("TMPDIR", tmp().c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root); }
};
// Registered during static initialisation, ahead of the test run. Google Test takes ownership and
// deletes the object, so nothing here may delete it.
const auto* scratch = testing::AddGlobalTestEnvironment(new Scratch);

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fake OCR program: a shell script with the given body.
std::string fake_program(const std::string& name, const std::string& body) {
    const fs::path path = Scratch::root / name;
    // The stream is a temporary and closes at the end of this statement, so the script is complete
    // and no longer open for writing when it is run.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    // Sets the execute bit, without which the script could not be started.
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// Directory order is unspecified, so callers compare with an empty list or look at a single entry.
std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename());
    }
    return names;
}

// Four by three pixels at three bytes each make 36 bytes. The largest value is 35 * 7 = 245, so
// the bytes are distinct and none wraps.
Image small_image() {
    Image image{4, 3, {}};
    for (int i = 0; i < 4 * 3 * 3; ++i) {
        image.rgb.push_back(static_cast<std::uint8_t>(i * 7));
    }
    return image;
}

class Recognition : public testing::Test {
  protected:
    void SetUp() override { reset_state(); }
    void TearDown() override {
        // No exchange file, nor anything else, stays behind in the temporary directory.
        EXPECT_EQ(files_in(Scratch::tmp()), std::vector<std::string>{});
        reset_state();
    }
};

TEST_F(Recognition, ReturnsTheOutputOrFailsAsTheProgramEnds) {
    // A case names one outcome, and the text field is read according to it: returned text, error
    // message, or unused for the other two.
    enum class Outcome { text, tesseract_error, decode_error, file_not_found };
    struct Case {
        const char* name;
        std::string script;
        Outcome outcome;
        std::string text;  // the text returned, or the error's message
        int status = 0;
    };
    // Equals 1 << 20, the length of the expected message in the last case, and is far more than a
    // pipe usually buffers.
    const std::string mib = "1048576";
    // In the scripts "$2" is the base name, and the result is read from "$2.txt". Death by signal
    // is reported as the negative signal number, so KILL gives -9. Two lines on stderr arrive as
    // one message, "first line second line". Invalid UTF-8 is a decode error in the output file,
    // and also on stderr when the exit status is not zero.
    const Case cases[] = {
        {"two lines on stderr, exit 1", "printf 'first line\\nsecond line\\n' >&2; exit 1",
         Outcome::tesseract_error, "first line second line", 1},
        {"killed by a signal", "kill -KILL $$", Outcome::tesseract_error, "", -9},
        {"exit 0 without an output file", "exit 0", Outcome::file_not_found, ""},
        {"output that is not UTF-8", "printf 'buy,1.5\\377\\n' > \"$2.txt\"", Outcome::decode_error,
         ""},
        {"stderr that is not UTF-8, exit 2", "printf 'bad \\300\\n' >&2; exit 2",
         Outcome::decode_error, ""},
        {"empty output", ": > \"$2.txt\"", Outcome::text, ""},
        {"trailing characters kept", "printf '  buy,1.5\\r\\n\\n \\f' > \"$2.txt\"", Outcome::text,
         "  buy,1.5\r\n\n \f"},
        {"UTF-8 text", "printf 'Không có\\n' > \"$2.txt\"", Outcome::text, "Không có\n"},
        {"extra files under the base name",
         "printf x > \"$2.txt\"; : > \"$2_extra\"; : > \"$2.hocr\"; : > \"$2-1.txt\"",
         Outcome::text, "x"},
        {"reads its standard input to the end", "cat; printf done > \"$2.txt\"", Outcome::text,
         "done"},
        // A reader that took one stream after the other would stall the child here.
        {"1 MiB on stderr, then on stdout, exit 0",
         "head -c " + mib + " /dev/zero | tr '\\0' b >&2; head -c " + mib +
             " /dev/zero | tr '\\0' a; printf ok > \"$2.txt\"",
         Outcome::text, "ok"},
        {"1 MiB on stdout, then on stderr, exit 3",
         "head -c " + mib + " /dev/zero | tr '\\0' a; head -c " + mib +
             " /dev/zero | tr '\\0' b >&2; exit 3",
         Outcome::tesseract_error, std::string(1 << 20, 'b'), 3},
    };
    // Gives every case a script file of its own: fake0, fake1 and so on.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tesseract_cmd = fake_program("fake" + std::to_string(n++), c.script);
        // Each branch first compares its own outcome with the expected one, so an error of the
        // wrong kind fails the case and does not pass as some other failure.
        try {
            const std::string text = recognize_text(small_image());
            EXPECT_EQ(c.outcome, Outcome::text);
            EXPECT_EQ(text, c.text);
        } catch (const TesseractError& e) {
            ASSERT_EQ(c.outcome, Outcome::tesseract_error) << e.what();
            EXPECT_EQ(e.status, c.status);
            EXPECT_EQ(e.message, c.text);
            EXPECT_NE(std::string(e.what()).find(std::to_string(c.status)), std::string::npos);
        } catch (const UnicodeDecodeError& e) {
            EXPECT_EQ(c.outcome, Outcome::decode_error) << e.what();
        } catch (const OsError& e) {
            ASSERT_EQ(c.outcome, Outcome::file_not_found) << e.what();
            EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
            EXPECT_NE(std::string(e.what()).find(".txt"), std::string::npos) << e.what();
        }
        // Checked after each case, so that a leftover file is blamed on the script that caused it
        // and not on the whole test.
        EXPECT_EQ(files_in(Scratch::tmp()), std::vector<std::string>{});
    }
}

TEST_F(Recognition, HandsTheProgramFourArgumentsAndThePngOfTheImage) {
    const fs::path seen = Scratch::root / "seen.png";
    // The script writes its argument count, its own name and each argument on separate lines, then
    // a marker line if an empty file exists under the bare base name. It copies the image
    // elsewhere because the original is removed after the run.
    tesseract_cmd =
        fake_program("fake-args",
                     "printf '%s\\n' \"$#\" \"$0\" \"$@\" > \"$2.txt\"\n"
                     "[ -f \"$2\" ] && [ ! -s \"$2\" ] && echo empty-base-file >> \"$2.txt\"\n"
                     "cp \"$1\" '" +
                         seen.string() + "'");
    std::istringstream lines(recognize_text(small_image()));
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) {
        got.push_back(line);
    }
    // The six lines are the count, the program, three arguments and the marker; the checks below
    // index them, so a different number must stop the test.
    ASSERT_EQ(got.size(), 6u);
    // "$#" leaves out the program name, so four arguments in all are counted as 3 here.
    EXPECT_EQ(got[0], "3");
    EXPECT_EQ(got[1], tesseract_cmd);
    const std::string& base = got[3];
    EXPECT_TRUE(std::regex_match(base, std::regex(Scratch::tmp().string() + "/tess_[a-z0-9_]{8}")))
        << base;
    EXPECT_EQ(got[2], base + "_input.PNG");
    EXPECT_EQ(got[4], "txt");
    EXPECT_EQ(got[5], "empty-base-file");
    // Compares bytes, so the program must have been given exactly the encoder's output for this
    // image.
    EXPECT_EQ(read_file(seen), encode_png(small_image()));
}

TEST_F(Recognition, MissingProgramIsTesseractNotFound) {
    // Two ways to be missing: no such file in an existing folder, and a folder that does not exist
    // either.
    for (const std::string& program : {(Scratch::root / "tesseract-missing").string(),
                                       (Scratch::root / "no-such-folder" / "tesseract").string()}) {
        SCOPED_TRACE(program);
        tesseract_cmd = program;
        try {
            recognize_text(small_image());
            ADD_FAILURE() << "no error";
        } catch (const TesseractNotFoundError& e) {
            EXPECT_EQ(std::string(e.what()),
                      program +
                          " is not installed or it's not in your PATH. See README file for "
                          "more information.");
            EXPECT_EQ(error_kind(e), "TesseractNotFoundError");
            // The error must also be catchable as a general OsError.
            EXPECT_NE(dynamic_cast<const OsError*>(&e), nullptr);
        }
        EXPECT_EQ(files_in(Scratch::tmp()), std::vector<std::string>{});
    }
}

TEST_F(Recognition, ProgramThatCannotRunFailsWithTheSystemError) {
    const fs::path program = Scratch::root / "not-executable";
    std::ofstream(program) << "#!/bin/sh\n";
    // Readable and writable but not executable: the file is found, yet starting it is refused.
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
    tesseract_cmd = program;
    // The not-found handler has to come first. It is a kind of OsError, so the general handler
    // would otherwise take it and hide the wrong classification.
    try {
        recognize_text(small_image());
        ADD_FAILURE() << "no error";
    } catch (const TesseractNotFoundError& e) {
        ADD_FAILURE() << e.what();
    } catch (const OsError& e) {
        EXPECT_EQ(e.code(), std::errc::permission_denied) << e.what();
    }
}

// The relay's own signal state for one scope: SIGPIPE ignored, as the relay sets it, and
// SIGUSR1 blocked on this thread.
class RelaySignals {
  public:
    RelaySignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &old_pipe_);
        sigset_t usr1;
        sigemptyset(&usr1);
        sigaddset(&usr1, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &usr1, &old_mask_);
    }
    ~RelaySignals() {
        pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
        sigaction(SIGPIPE, &old_pipe_, nullptr);
    }

  private:
    struct sigaction old_pipe_ {};
    sigset_t old_mask_{};
};

// The OCR program reads its own signal state: cat is started directly, so nothing in between
// resets it.
TEST(OcrProgramStart, EverySignalAtItsDefaultAndNoneBlocked) {
    std::string status;
    {
        RelaySignals relay_signals;
        platform::ChildProcess child({"/bin/cat", "/proc/self/status"});
        child.close_input();
        char buffer[4096];
        while (const std::size_t n =
                   child.read(platform::ChildProcess::Stream::output, buffer, sizeof buffer)) {
            status.append(buffer, n);
        }
        ASSERT_EQ(child.wait(), 0);
    }
    auto mask = [&](const std::string& field) {
        std::smatch m;
        EXPECT_TRUE(std::regex_search(status, m, std::regex("\n" + field + ":\\s*([0-9a-f]+)\n")))
            << status;
        return m.empty() ? ~0ull : std::stoull(m[1], nullptr, 16);
    };
    EXPECT_EQ(mask("SigBlk"), 0u);
    // glibc leaves its own two signals below SIGRTMIN ignored in what it spawns; no program
    // can use them. Every other signal is at its default.
    std::uint64_t usable = 0;
    for (int sig = 1; sig <= 64; ++sig) {
        if (sig < 32 || sig >= SIGRTMIN) {
            usable |= 1ull << (sig - 1);
        }
    }
    EXPECT_EQ(mask("SigIgn") & usable, 0u) << std::hex << mask("SigIgn");
}

TEST_F(Recognition, DeleteFailureReplacesTheResultAndTheRestIsRemoved) {
    // The folder shares the base name's prefix, so clean-up tries to delete it like an exchange
    // file and fails. The "ok" text is then lost to the error, but the other files must still go.
    tesseract_cmd =
        fake_program("fake-dir", "mkdir \"$2_folder\"; printf ok > \"$2.txt\"; : > \"$2_more\"");
    EXPECT_THROW(recognize_text(small_image()), OsError);
    const auto left = files_in(Scratch::tmp());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].ends_with("_folder")) << left[0];
    // The remaining folder is removed by hand, or the fixture's empty-directory check would fail.
    fs::remove(Scratch::tmp() / left[0]);
}

TEST_F(Recognition, KeepsTheTemporaryDirectoryOfTheFirstRecognition) {
    // The script returns its own base name as the recognised text, which reveals the directory
    // that was used.
    tesseract_cmd = fake_program("fake-base", "printf '%s' \"$2\" > \"$2.txt\"");
    const std::string first = recognize_text(small_image());
    const fs::path other = Scratch::root / "other";
    fs::create_directory(other);
    // Changing TMPDIR between two recognitions must have no effect on the second.
    setenv("TMPDIR", other.c_str(), 1);
    const std::string second = recognize_text(small_image());
    // Put back for the tests that follow, since the environment belongs to the whole process.
    setenv("TMPDIR", Scratch::tmp().c_str(), 1);
    EXPECT_EQ(fs::path(first).parent_path(), Scratch::tmp());
    EXPECT_EQ(fs::path(second).parent_path(), Scratch::tmp());
    EXPECT_NE(first, second);
    EXPECT_EQ(files_in(other), std::vector<std::string>{});
}

// Sets environment variables for one scope and puts the old values back.
class EnvGuard {
  public:
    // An absent value unsets the variable. The name is stored as a pointer and must outlive the
    // guard, which string literals do.
    void set(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        // The old value is copied into a string before the change, because setenv may invalidate
        // the pointer that getenv returned.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~EnvGuard() {
        // Undone in reverse, so if a name was set twice its original value is the one restored
        // last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            it->second ? setenv(it->first, it->second->c_str(), 1) : unsetenv(it->first);
        }
    }

  private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Calls the search itself, which answers afresh each time, so the cases can differ within one
// process.
TEST(FindTemporaryDirectory, TakesTheFirstUsableCandidateInOrder) {
    const fs::path a = Scratch::root / "a", b = Scratch::root / "b", c = Scratch::root / "c";
    for (const auto& dir : {a, b, c}) {
        fs::create_directories(dir);
    }
    const fs::path a_file = Scratch::root / "plain-file";
    std::ofstream(a_file) << "x";
    using V = std::optional<std::string>;
    // The three variables are listed in the order in which they are searched.
    struct Case {
        const char* name;
        V tmpdir, temp, tmp;
        std::string expected;
    };
    // In the fourth case TMPDIR names a missing path and TEMP a plain file, so the search moves on
    // to TMP and returns folder c.
    const Case cases[] = {
        {"TMPDIR first", a.string(), b.string(), c.string(), a.string()},
        {"empty TMPDIR skipped", "", b.string(), c.string(), b.string()},
        {"TEMP before TMP", std::nullopt, b.string(), c.string(), b.string()},
        {"missing and non-folder candidates skipped", (Scratch::root / "missing").string(),
         a_file.string(), c.string(), c.string()},
        {"relative names are taken from the current directory", "a", std::nullopt, std::nullopt,
         a.string()},
        {"the platform's folders without variables", std::nullopt, std::nullopt, std::nullopt,
         "/tmp"},
    };
    const fs::path cwd = fs::current_path();
    // Makes the relative name "a" resolve to the folder created above; the old directory is
    // restored after the loop.
    fs::current_path(Scratch::root);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Declared inside the loop so that each case's variables are put back before the next case
        // sets its own.
        EnvGuard env;
        env.set("TMPDIR", k.tmpdir);
        env.set("TEMP", k.temp);
        env.set("TMP", k.tmp);
        EXPECT_EQ(find_temporary_directory(), k.expected);
        // Trying out a candidate must leave no file behind, whether or not that folder was chosen.
        for (const auto& dir : {a, b, c}) {
            EXPECT_EQ(files_in(dir), std::vector<std::string>{}) << "probe left in " << dir;
        }
    }
    fs::current_path(cwd);
}

TEST(JoinErrorLines, JoinsAtEveryLineBreakAndTrims) {
    struct Case {
        std::string bytes, expected;
    };
    // A carriage return plus line feed is one break and gives one blank, while two line feeds give
    // two: "a\n\nb" becomes "a  b". Breaks at the end turn into blanks that are then trimmed. The
    // control-character text is split into several literals because b, c and d are hex digits and
    // would be read as part of the escape before them.
    const Case cases[] = {
        {"first\nsecond\n", "first second"},
        {"a\r\nb\rc\vd\fe", "a b c d e"},
        {"a\x1c"
         "b\x1d"
         "c\x1e"
         "d",
         "a b c d"},
        {"a\u0085b\u2028c\u2029d", "a b c d"},
        {"a\n\nb", "a  b"},
        {"a\n\n", "a"},
        {"  \t padded \x1f\n", "padded"},
        {"\u00a0lỗi\u3000", "lỗi"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join_error_lines(c.bytes), c.expected) << c.bytes;
    }
    // A byte that cannot occur in UTF-8 is an error here, not something to drop or replace.
    EXPECT_THROW(join_error_lines("a\xff"), UnicodeDecodeError);
}

}  // namespace
}  // namespace relay

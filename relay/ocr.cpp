#include "relay/ocr.h"

#include <cerrno>
#include <exception>
#include <optional>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "base/join.h"
#include "base/unicode.h"
#include "platform/file.h"
#include "platform/files.h"
#include "platform/process.h"
#include "relay/png.h"
#include "relay/state.h"

namespace relay {

// The base gets ENOENT and the program path, so a handler for OsError can still read code(), while
// what() returns the sentence kept in text_.
TesseractNotFoundError::TesseractNotFoundError(const std::string& program,
                                               std::source_location where)
    : OsError(std::error_code(ENOENT, std::generic_category()), program, where),
      text_(program +
            " is not installed or it's not in your PATH. See README file for more information.") {}

TesseractError::TesseractError(std::int64_t status_, std::string message_,
                               std::source_location where)
    : Error("exit status " + std::to_string(status_) + ": " + message_, where),
      status(status_),
      message(std::move(message_)) {}

namespace {

// Eight characters out of 37, from one generator seeded once per process. Names can clash, so both
// callers try another one when no new file comes back.
std::string random_name() {
    static constexpr std::string_view kChars = "abcdefghijklmnopqrstuvwxyz0123456789_";
    static std::mt19937 source{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kChars.size() - 1);
    std::string name;
    for (int i = 0; i < 8; ++i) {
        name += kChars[pick(source)];
    }
    return name;
}

// A directory is usable when a new file can be created, written and removed in it.
bool usable(const std::string& dir) {
    // An empty result moves on to another name, while an exception rejects the directory at once.
    // A hundred misses in a row reject it too.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string probe = join_path(dir, random_name());
        try {
            auto file = platform::create_new_file(probe);
            if (!file) {
                continue;
            }
            try {
                file->write("probe");
                file->close();
            } catch (const std::exception&) {
                // Leaves no probe behind when the write fails, as on a full disk. If the delete
                // throws as well, the outer handler still answers false.
                platform::delete_file(probe);
                return false;
            }
            platform::delete_file(probe);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    return false;
}

bool is_line_break(char32_t c) {
    return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D ||
           c == 0x1E || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Runs the OCR program on the image and returns its output text; the caller removes the files.
std::string exchange(const Image& image, const std::string& base) {
    const std::string input = base + "_input.PNG";
    try {
        platform::write_binary_file(input, encode_png(image));
    } catch (...) {
        try {
            platform::delete_file(input);
        } catch (const std::exception&) {
            // The clean-up tries again and reports it.
        }
        throw;
    }

    const std::string program = tesseract_cmd;
    std::optional<platform::ChildProcess> child;
    try {
        child.emplace(std::vector<std::string>{program, input, base, "txt"});
    } catch (const platform::ProgramNotFound&) {
        throw TesseractNotFoundError(program);
    }
    child->close_input();

    // Both pipes are drained at once, so the child never stalls on a full one.
    using Stream = platform::ChildProcess::Stream;
    std::string error_bytes;
    std::exception_ptr output_failure, error_failure;
    {
        std::jthread output_reader([&] {
            try {
                char buffer[65536];
                while (child->read(Stream::output, buffer, sizeof buffer) > 0) {
                }
            } catch (...) {
                output_failure = std::current_exception();
            }
        });
        std::jthread error_reader([&] {
            try {
                char buffer[65536];
                while (const std::size_t n = child->read(Stream::error, buffer, sizeof buffer)) {
                    error_bytes.append(buffer, n);
                }
            } catch (...) {
                error_failure = std::current_exception();
            }
        });
    }
    const std::int64_t status = child->wait();
    for (const auto& failure : {output_failure, error_failure}) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    if (status != 0) {
        throw TesseractError(status, join_error_lines(std::move(error_bytes)));
    }
    return decode_utf8_strict(platform::read_binary_file(base + ".txt"));
}

}  // namespace

std::string find_temporary_directory() {
    std::vector<std::string> candidates;
    for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
        if (auto value = platform::environment_variable(name); value && !value->empty()) {
            candidates.push_back(*value);
        }
    }
    for (const auto& folder : platform::default_temporary_folders()) {
        candidates.push_back(folder);
    }
    try {
        candidates.push_back(platform::current_directory());
    } catch (const std::exception&) {
        // Without a current directory only absolute candidates remain.
    }
    std::string tried;
    for (const auto& candidate : candidates) {
        std::string dir;
        try {
            dir = platform::absolute_path(candidate);
        } catch (const std::exception&) {
            continue;
        }
        if (usable(dir)) {
            return dir;
        }
        tried += (tried.empty() ? "" : ", ") + dir;
    }
    throw OsError(std::error_code(ENOENT, std::generic_category()),
                  "no usable temporary directory among: " + tried);
}

const std::string& temporary_directory() {
    // If the search throws, the static stays uninitialised and the next call searches again; only
    // a success is kept.
    static const std::string dir = find_temporary_directory();
    return dir;
}

std::string join_error_lines(std::string bytes) {
    const std::string text = decode_utf8_strict(std::move(bytes));
    std::string joined;
    std::size_t line_start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = 0;
        const char32_t c = code_point_at(text, pos, length);
        if (!is_line_break(c)) {
            pos += length;
            continue;
        }
        joined.append(text, line_start, pos - line_start);
        pos += length;
        // A carriage return with a newline is one break: "a\r\nb\n" becomes "a b", while "a\n\nb"
        // keeps two blanks for its empty line.
        if (c == '\r' && pos < text.size() && text[pos] == '\n') {
            ++pos;
        }
        line_start = pos;
        if (pos < text.size()) {
            joined += ' ';
        }
    }
    joined.append(text, line_start, std::string::npos);
    return std::string(trim(joined, is_white_space_or_separator));
}

std::string recognize_text(const Image& image) {
    const std::string& dir = temporary_directory();
    std::string name;
    std::optional<platform::File> base_file;
    for (int attempt = 0; !base_file; ++attempt) {
        if (attempt == 10000) {
            throw OsError(std::error_code(EEXIST, std::generic_category()),
                          "no free exchange file name in " + dir);
        }
        name = "tess_" + random_name();
        base_file = platform::create_new_file(join_path(dir, name));
    }
    const std::string base = join_path(dir, name);

    std::string text;
    std::exception_ptr failure;
    try {
        text = exchange(image, base);
    } catch (...) {
        failure = std::current_exception();
    }

    // Every file under the base name goes, whatever happened; a failure here wins.
    std::exception_ptr cleanup_failure;
    auto keep_first = [&] {
        if (!cleanup_failure) {
            cleanup_failure = std::current_exception();
        }
    };
    try {
        base_file->close();
    } catch (...) {
        keep_first();
    }
    try {
        for (const auto& entry : platform::list_directory(dir)) {
            if (entry.starts_with(name)) {
                try {
                    platform::delete_file(join_path(dir, entry));
                } catch (...) {
                    keep_first();
                }
            }
        }
    } catch (...) {
        keep_first();
    }
    if (cleanup_failure) {
        std::rethrow_exception(cleanup_failure);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return text;
}

}  // namespace relay

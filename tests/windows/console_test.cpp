#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs fn with the C runtime descriptor fd sent to a file; returns the bytes it got.
template <typename Fn>
std::string redirected(int fd, Fn fn) {
    const fs::path file = fs::temp_directory_path() / ("relay_console_" + std::to_string(fd));
    std::fflush(nullptr);
    const int saved = _dup(fd);
    const int target = _wopen(file.wstring().c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY,
                              _S_IREAD | _S_IWRITE);
    _dup2(target, fd);
    _close(target);
    fn();
    std::fflush(nullptr);
    _dup2(saved, fd);
    _close(saved);
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    in.close();
    fs::remove(file);
    return bytes;
}

// Redirected streams are no console: the text goes out as UTF-8, lines end in CR LF.
TEST(WindowsConsole, RedirectedOutputIsUtf8WithCrLf) {
    EXPECT_EQ(redirected(1,
                         [] {
                             platform::print_line("Đang chạy");
                             platform::print_line("Refresh");
                         }),
              "\xc4\x90\x61ng ch\xe1\xba\xa1y\r\nRefresh\r\n");
    EXPECT_EQ(redirected(2, [] { platform::print_error("Lỗi: x\n"); }), "L\xe1\xbb\x97i: x\r\n");
}

}  // namespace

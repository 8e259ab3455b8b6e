// Helpers of the Windows tests: the message pump, pixels of a grab, a working directory and
// environment changed for one test, and a scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/screen.h"
#include "platform/win/win32.h"

namespace relay_test {

// Handles this thread's window messages for a while, so that windows show and paint.
inline void pump_messages(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

// The colour of the screen pixel (screen_x, screen_y) in a grab that holds it.
inline COLORREF pixel_at(const platform::ScreenGrab& grab, int screen_x, int screen_y) {
    const auto row = static_cast<std::size_t>(grab.height - 1 - (screen_y - grab.y0));
    const std::uint8_t* p = grab.bgr_bottom_up.data() +
                            row * static_cast<std::size_t>(platform::grab_row_bytes(grab.width)) +
                            static_cast<std::size_t>(screen_x - grab.x0) * 3;
    return RGB(p[2], p[1], p[0]);
}

// Working directory and environment variables for one test, put back at its end.
class Surroundings {
  public:
    void chdir(const std::string& dir) {
        if (!old_dir_) {
            old_dir_ = std::filesystem::current_path();
        }
        std::filesystem::current_path(platform::win::widen(dir));
    }
    void set(const std::wstring& name, const wchar_t* value) {
        if (!saved_.contains(name)) {
            const auto old = platform::environment_variable(platform::win::narrow(name));
            saved_[name] = old ? std::optional(platform::win::widen(*old)) : std::nullopt;
        }
        SetEnvironmentVariableW(name.c_str(), value);
    }
    ~Surroundings() {
        for (const auto& [name, value] : saved_) {
            SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
        }
        if (old_dir_) {
            std::filesystem::current_path(*old_dir_);
        }
    }

  private:
    std::optional<std::filesystem::path> old_dir_;
    std::map<std::wstring, std::optional<std::wstring>> saved_;
};

// A fresh folder of the test's own, with a name beyond ASCII, in dir_ as UTF-8.
class ScratchFolder : public testing::Test {
  protected:
    void SetUp() override {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             (std::filesystem::path(u8"relay tệp ").native() +
                                              std::to_wstring(GetCurrentProcessId()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        dir_ = platform::win::narrow(folder.wstring());
    }
    void TearDown() override { std::filesystem::remove_all(platform::win::widen(dir_)); }
    std::string dir_;
};

}  // namespace relay_test

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/win32.h"
#include "relay/ocr.h"
#include "relay/state.h"

namespace {

namespace fs = std::filesystem;

// The stand-in OCR program, built beside this test.
fs::path fake_tesseract() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(std::wstring(path, n)).parent_path() / L"fake_tesseract.exe";
}

// A copy of the stand-in in a folder of its own, answering with the given status file.
class WindowsRecognition : public testing::Test {
  protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / (L"relay-ocr " + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        fs::copy_file(fake_tesseract(), folder_ / L"tesseract.exe");
        relay::reset_state();
        relay::tesseract_cmd = platform::win::narrow((folder_ / L"tesseract.exe").wstring());
    }
    void TearDown() override {
        fs::remove_all(folder_);
        relay::reset_state();
    }
    void answer_status(const std::string& status_file) {
        std::ofstream(folder_ / L"status.txt", std::ios::binary) << status_file;
    }
    fs::path folder_;
};

TEST_F(WindowsRecognition, CrashStatusIsTheUnsignedValueTheSystemReports) {
    answer_status("3221225477\naccess violation\r\n");
    try {
        relay::recognize_text(relay::Image{2, 2, std::vector<std::uint8_t>(12, 0)});
        FAIL() << "no error";
    } catch (const relay::TesseractError& e) {
        EXPECT_EQ(e.status, 3221225477);
        EXPECT_EQ(e.message, "access violation");
        EXPECT_EQ(std::string(e.what()), "exit status 3221225477: access violation");
    }
}

}  // namespace

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "base/join.h"
#include "platform/win/win32.h"
#include "relay/ocr.h"
#include "support/windows.h"

namespace {

namespace fs = std::filesystem;

using TemporaryFolder = relay_test::ScratchFolder;

TEST_F(TemporaryFolder, TemporaryFolderFromTheDriveRootOrFromADrivesFolder) {
    const std::string drive = dir_.substr(0, 2);
    const std::string at_root = "relay-root-temp " + std::to_string(GetCurrentProcessId());
    const fs::path root_folder = platform::win::widen(drive + "\\" + at_root);
    fs::create_directory(root_folder);
    fs::create_directory(platform::win::widen(relay::join_path(dir_, "sub")));
    {
        relay_test::Surroundings around;
        around.chdir(dir_);
        around.set(L"TMPDIR", nullptr);
        struct Case {
            std::string temp, found;
        };
        for (const Case& c : {Case{"\\" + at_root, drive + "\\" + at_root},
                              Case{drive + "sub", dir_ + "\\sub"}, Case{"sub", dir_ + "\\sub"}}) {
            around.set(L"TEMP", platform::win::widen(c.temp).c_str());
            EXPECT_EQ(relay::find_temporary_directory(), c.found) << c.temp;
        }
    }
    EXPECT_TRUE(fs::is_empty(root_folder));
    fs::remove(root_folder);
}

}  // namespace

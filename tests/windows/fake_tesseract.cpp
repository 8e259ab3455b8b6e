// Stand-in for tesseract.exe: "fake_tesseract IMAGE BASE txt" writes the bytes of reply.txt
// (beside the program) to BASE.txt and exits 0. When status.txt is there too, it writes its
// second line on and after to the standard error and exits with the number on its first line,
// an unsigned 32-bit status as ExitProcess takes it (3221225477 is the crash 0xC0000005).
// Every call appends the command line it got to calls.log.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::wstring folder_of_program() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

std::string read_file(const std::wstring& path, bool& found) {
    std::ifstream in(path.c_str(), std::ios::binary);
    found = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main() {
    const std::wstring folder = folder_of_program();
    const wchar_t* line = GetCommandLineW();
    std::string utf8(WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8.data(), static_cast<int>(utf8.size()), nullptr,
                        nullptr);
    utf8.pop_back();
    std::ofstream((folder + L"\\calls.log").c_str(), std::ios::app | std::ios::binary)
        << utf8 << "\n";

    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 4 || std::wstring(argv[3]) != L"txt") {
        std::fputs("usage: tesseract IMAGE BASE txt\n", stderr);
        return 2;
    }
    bool found = false;
    const std::string status = read_file(folder + L"\\status.txt", found);
    if (found) {
        // Bytes as they stand: text mode would turn each LF into CR LF.
        _setmode(_fileno(stderr), _O_BINARY);
        const auto line_end = status.find('\n');
        std::fputs(line_end == std::string::npos ? "" : status.c_str() + line_end + 1, stderr);
        std::fflush(stderr);
        ExitProcess(static_cast<UINT>(std::stoul(status)));
    }
    const std::string reply = read_file(folder + L"\\reply.txt", found);
    std::ofstream((std::wstring(argv[2]) + L".txt").c_str(), std::ios::binary) << reply;
    return 0;
}

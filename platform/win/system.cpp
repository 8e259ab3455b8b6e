#include "platform/system.h"

#include <malloc.h>
#include <tcl.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/textfile.h"
#include "platform/win/win32.h"

namespace platform {

void init_process() {
    // The relay's own messages, not the system's dialog, report a failure.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void clear_console() {
    std::fflush(stdout);
    // The interpreter (%ComSpec%) runs "cls"; its status is of no interest.
    [[maybe_unused]] int status = _wsystem(L"cls");
}

void release_free_memory() {
    _heapmin();
    HeapCompact(GetProcessHeap(), 0);
}

std::optional<ToolkitLibraries> bundled_toolkit_libraries() {
    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (n == 0) {
            return std::nullopt;
        }
        if (n < exe.size()) {
            exe.resize(n);
            break;
        }
        exe.resize(exe.size() * 2);
    }
    const auto slash = exe.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return std::nullopt;
    }
    // Tcl takes forward slashes on Windows and keeps them in its own paths.
    std::string folder = win::narrow(exe.substr(0, slash));
    for (char& c : folder) {
        if (c == '\\') {
            c = '/';
        }
    }
    ToolkitLibraries libs{folder + "/lib/tcl8.6", folder + "/lib/tk8.6"};
    if (!path_exists(libs.tcl + "/init.tcl") || !path_exists(libs.tk + "/tk.tcl")) {
        return std::nullopt;
    }
    return libs;
}

namespace {

std::atomic<bool> interrupted{false};
std::atomic<Tcl_AsyncHandler> wake_handler{nullptr};

// Runs on the event-loop thread once the notifier has been woken; the loop then sees the flag.
int on_wake(ClientData, Tcl_Interp*, int code) {
    return code;
}

// Windows runs this on a thread of its own, also before Tcl has started.
BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    interrupted = true;
    if (Tcl_AsyncHandler wake = wake_handler.load()) {
        Tcl_AsyncMark(wake);
    }
    return TRUE;
}

}  // namespace

void install_interrupt_watch() {
    static bool installed = false;
    if (!installed) {
        installed = SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
    }
}

void wake_on_interrupt() {
    if (wake_handler.load() == nullptr) {
        wake_handler = Tcl_AsyncCreate(on_wake, nullptr);
    }
}

bool interrupt_requested() {
    return interrupted;
}

}  // namespace platform

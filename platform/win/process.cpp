#include "platform/process.h"

#include <windows.h>

#include "platform/win/command_line.h"
#include "platform/win/win32.h"

namespace platform {

namespace {

// Clearing the handle makes a second call a no-op, so close_pipes may run in wait and again in the
// destructor.
void close_handle(HANDLE& handle) {
    if (handle != nullptr) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

// One pipe; the child's end is inheritable, the relay's end is not.
struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ~Pipe() {
        close_handle(read);
        close_handle(write);
    }
    void create(bool child_reads, const std::string& program) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!CreatePipe(&read, &write, &inherit, 0)) {
            win::throw_last_error("cannot create a pipe for " + program);
        }
        // If the child inherited the relay's end of its own input, it would itself hold a writer,
        // and close_input would not give it an end of file.
        if (!SetHandleInformation(child_reads ? write : read, HANDLE_FLAG_INHERIT, 0)) {
            win::throw_last_error("cannot create a pipe for " + program);
        }
    }
};

}  // namespace

// The names take the child's side: input is a write end here, output and error are read ends.
struct ChildProcess::Impl {
    HANDLE process = nullptr;
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
    bool waited = false;

    void close_pipes() {
        close_handle(input);
        close_handle(output);
        close_handle(error);
    }
};

ChildProcess::ChildProcess(const std::vector<std::string>& args) : impl_(std::make_unique<Impl>()) {
    if (args.empty()) {
        win::throw_win32("cannot start a program without a name", ERROR_INVALID_PARAMETER);
    }
    const std::string& program = args[0];
    Pipe in, out, err;
    in.create(true, program);
    out.create(false, program);
    err.create(false, program);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = in.read;
    startup.hStdOutput = out.write;
    startup.hStdError = err.write;

    // The program file is named apart from the command line, so nothing is searched for it.
    const std::wstring application = win::widen(program);
    std::wstring line = win::widen(win::command_line(args));
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &info)) {
        const DWORD code = GetLastError();
        if (win::is_not_found(code)) {
            throw ProgramNotFound(std::error_code(static_cast<int>(code), win::win32_category()),
                                  "cannot start " + program);
        }
        win::throw_win32("cannot start " + program, code);
    }
    CloseHandle(info.hThread);
    impl_->process = info.hProcess;
    std::swap(impl_->input, in.write);
    std::swap(impl_->output, out.read);
    std::swap(impl_->error, err.read);
}

ChildProcess::~ChildProcess() {
    // The pipes go first: a child blocked on its input or on a full output pipe can then move on
    // and exit, which the endless wait below depends on.
    impl_->close_pipes();
    if (impl_->process != nullptr) {
        if (!impl_->waited) {
            WaitForSingleObject(impl_->process, INFINITE);
        }
        CloseHandle(impl_->process);
    }
}

void ChildProcess::close_input() {
    close_handle(impl_->input);
}

std::size_t ChildProcess::read(Stream stream, char* buffer, std::size_t size) {
    HANDLE pipe = stream == Stream::output ? impl_->output : impl_->error;
    // ReadFile counts in 32 bits; a plain cast would turn a size of 0x100000000 into 0. Callers
    // must expect fewer bytes than they asked for.
    const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD n = 0;
    if (!ReadFile(pipe, buffer, chunk, &n, nullptr)) {
        const DWORD code = GetLastError();
        // The child has closed its end: the stream is over.
        if (code == ERROR_BROKEN_PIPE) {
            return 0;
        }
        win::throw_win32("cannot read from the child process", code);
    }
    return n;
}

std::int64_t ChildProcess::wait() {
    const DWORD done = WaitForSingleObject(impl_->process, INFINITE);
    const DWORD wait_code = GetLastError();
    impl_->waited = true;
    impl_->close_pipes();
    if (done != WAIT_OBJECT_0) {
        win::throw_win32("cannot wait for the child process", wait_code);
    }
    DWORD status = 0;
    if (!GetExitCodeProcess(impl_->process, &status)) {
        win::throw_last_error("cannot read the exit status of the child process");
    }
    return status;
}

}  // namespace platform

#include "platform/system.h"

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tcl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

extern char** environ;

namespace platform {

void init_process() {
    // A closed stdout must show as a failed write, not kill the relay.
    std::signal(SIGPIPE, SIG_IGN);
}

void clear_console() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char sh[] = "/bin/sh";
    char dash_c[] = "-c";
    char clear[] = "clear";
    char* argv[] = {sh, dash_c, clear, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        // A signal may cut the wait short with EINTR; waiting again keeps the child from being
        // left as a zombie.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

void release_free_memory() {
    malloc_trim(0);
}

std::optional<ToolkitLibraries> bundled_toolkit_libraries() {
    return std::nullopt;
}

namespace {

std::atomic<bool> interrupted{false};
int wake_pipe[2] = {-1, -1};

void on_interrupt(int) {
    interrupted = true;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(wake_pipe[1], &byte, 1);
}

void drain_wake_pipe(ClientData, int) {
    char buffer[64];
    while (read(wake_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

void install_interrupt_watch() {
    if (wake_pipe[0] >= 0) {
        return;
    }
    if (pipe(wake_pipe) != 0) {
        return;
    }
    for (int fd : wake_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    // The start-up's reads and writes go on; the flag is looked at between its steps.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

void wake_on_interrupt() {
    static bool hooked = false;
    if (hooked || wake_pipe[0] < 0) {
        return;
    }
    hooked = true;
    // The byte from the handler wakes the event loop, which then sees the flag; a byte written
    // before this point is still in the pipe.
    Tcl_CreateFileHandler(wake_pipe[0], TCL_READABLE, drain_wake_pipe, nullptr);
}

bool interrupt_requested() {
    return interrupted;
}

}  // namespace platform

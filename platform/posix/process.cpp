#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace platform {

struct ChildProcess::Impl {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    int error = -1;
    bool waited = false;
};

namespace {

// Resetting to -1 makes a repeated close harmless, which lets wait and the destructor close the
// same fields.
void close_fd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

struct Pipe {
    int ends[2] = {-1, -1};
    ~Pipe() {
        close_fd(ends[0]);
        close_fd(ends[1]);
    }
};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& args) : impl_(std::make_unique<Impl>()) {
    if (args.empty()) {
        relay::throw_errno(EINVAL, "cannot start a program without a name");
    }
    Pipe in, out, err;
    for (Pipe* p : {&in, &out, &err}) {
        if (::pipe2(p->ends, O_CLOEXEC) != 0) {
            relay::throw_errno(errno, "cannot create a pipe for " + args[0]);
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the child's copies; every other end closes at exec.
    posix_spawn_file_actions_adddup2(&actions, in.ends[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.ends[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    // The relay ignores SIGPIPE and may block signals; the program starts as any program
    // expects, with every signal at its default and none blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int rc =
        ::posix_spawn(&impl_->pid, args[0].c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc == ENOENT) {
        throw ProgramNotFound(std::error_code(rc, std::generic_category()),
                              "cannot start " + args[0]);
    }
    if (rc != 0) {
        relay::throw_errno(rc, "cannot start " + args[0]);
    }
    std::swap(impl_->input, in.ends[1]);
    std::swap(impl_->output, out.ends[0]);
    std::swap(impl_->error, err.ends[0]);
}

// The pipes close before the wait: a child reading its input sees the end, and one blocked on a
// full output pipe fails instead of holding both sides forever.
ChildProcess::~ChildProcess() {
    close_fd(impl_->input);
    close_fd(impl_->output);
    close_fd(impl_->error);
    if (!impl_->waited) {
        int status = 0;
        while (::waitpid(impl_->pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void ChildProcess::close_input() {
    close_fd(impl_->input);
}

// Returns as soon as some bytes arrive, so fewer than size is normal; 0 for a nonzero size means
// the child's side is closed.
std::size_t ChildProcess::read(Stream stream, char* buffer, std::size_t size) {
    const int fd = stream == Stream::output ? impl_->output : impl_->error;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) {
            relay::throw_errno(errno, "cannot read from the child process");
        }
    }
}

std::int64_t ChildProcess::wait() {
    int status = 0;
    pid_t done = -1;
    while ((done = ::waitpid(impl_->pid, &status, 0)) < 0 && errno == EINTR) {
    }
    const int err = errno;
    impl_->waited = true;
    close_fd(impl_->input);
    close_fd(impl_->output);
    close_fd(impl_->error);
    if (done < 0) {
        relay::throw_errno(err, "cannot wait for the child process");
    }
    if (WIFSIGNALED(status)) {
        return -WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

}  // namespace platform

// A child process with its three standard streams piped to the relay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"

namespace platform {

// The program file, or a folder on its path, does not exist.
class ProgramNotFound : public relay::OsError {
  public:
    using relay::OsError::OsError;
};

class ChildProcess {
  public:
    enum class Stream { output, error };

    // Starts args[0], used as it stands (no search), with args as its argument list, the
    // relay's environment and working directory and a hidden window. Throws ProgramNotFound,
    // or relay::OsError for any other start failure.
    explicit ChildProcess(const std::vector<std::string>& args);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Closes what is still open and, if wait() was not called, waits for the child.
    ~ChildProcess();

    // Closes the child's standard input.
    void close_input();

    // Reads up to size bytes of one of the child's output streams; 0 at its end. Each stream
    // may be read on its own thread. Throws relay::OsError.
    std::size_t read(Stream stream, char* buffer, std::size_t size);

    // Waits for the child to end, without a time limit, and closes the pipes. Returns the exit
    // status as the system reports it: on Windows unsigned 32-bit (a crash is 0xC0000005, not
    // negative), on POSIX minus the signal number for a killed child.
    std::int64_t wait();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform

// A program under test, run as a child with its standard output and error collected.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace relay_test {

class Child {
  public:
    // Starts argv[0] with the test's environment plus extra "NAME=value" entries.
    explicit Child(const std::vector<std::string>& argv,
                   const std::vector<std::string>& extra_env = {});
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();  // kills a child still running

    // Waits for the exit; returns its code (128 + signal when killed), or nothing on timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    bool running();
    void signal(int sig);
    int pid() const noexcept { return pid_; }

    std::string out();
    std::string err();
    // Waits until the standard output holds text, or the timeout passes.
    bool wait_for_out(const std::string& text, std::chrono::milliseconds timeout);

  private:
    void drain(int fd, std::string& into);
    int pid_ = -1;
    std::optional<int> code_;
    std::mutex mutex_;
    std::string out_, err_;
    std::thread out_reader_, err_reader_;
};

}  // namespace relay_test

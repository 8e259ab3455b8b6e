// Error kinds of the relay and the report the event loop writes for them.
#pragma once

#include <exception>
#include <source_location>
#include <string>
#include <system_error>
#include <vector>

namespace relay {

// Mixed into the relay's own errors so that a report can name their kind and origin.
class Traced {
  public:
    explicit Traced(std::source_location where) : where_(where) {}
    virtual ~Traced() = default;
    virtual std::string kind() const = 0;
    // Lines of the trace, innermost last; by default the place where the error was raised.
    virtual std::vector<std::string> trace() const;
    const std::source_location& where() const noexcept { return where_; }

  private:
    std::source_location where_;
};

// A failure of the relay's own logic (a bad rectangle, a failed decoding, ...).
class Error : public std::runtime_error, public Traced {
  public:
    explicit Error(const std::string& message,
                   std::source_location where = std::source_location::current())
        : std::runtime_error(message), Traced(where) {}
    std::string kind() const override { return "Error"; }
};

// A failure reported by the operating system (file, process, display).
class OsError : public std::system_error, public Traced {
  public:
    OsError(std::error_code code, const std::string& what,
            std::source_location where = std::source_location::current())
        : std::system_error(code, what), Traced(where) {}
    std::string kind() const override { return "OSError"; }
};

// OsError from errno (POSIX) with the given context.
[[noreturn]] void throw_errno(int errnum, const std::string& what,
                              std::source_location where = std::source_location::current());

// The kind of any exception: the relay's own name, else the demangled C++ type.
std::string error_kind(const std::exception& e);

// "Kind: message" as the last line of a report.
std::string error_summary(const std::exception& e);

// The whole report of an error that left a callback: heading, trace, kind and message.
std::string callback_error_report(const std::string& callback, const std::exception& e);

// The report of an error that ended the start-up or the event loop.
std::string fatal_error_report(const std::string& stage, const std::exception& e);

}  // namespace relay

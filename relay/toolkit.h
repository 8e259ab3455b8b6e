// Thin glue over Tcl/Tk's C API: one interpreter with its main window, commands called with
// argument objects (never pasted into a script), C++ actions and one-shot timers run under the
// callback error rule, and the event loop.
#pragma once

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

struct Tcl_Interp;

namespace relay {

// An error that Tcl reported; its trace is Tcl's own errorInfo.
class TclError : public Error {
  public:
    TclError(const std::string& message, std::string error_info,
             std::source_location where = std::source_location::current());
    std::string kind() const override { return "TclError"; }
    std::vector<std::string> trace() const override;

  private:
    std::string error_info_;
};

// The console interrupt that ends the event loop.
class KeyboardInterrupt : public Error {
  public:
    explicit KeyboardInterrupt(std::source_location where = std::source_location::current())
        : Error("interrupted from the console", where) {}
    std::string kind() const override { return "KeyboardInterrupt"; }
};

// Throws KeyboardInterrupt once the console has interrupted the program: the start-up looks
// between its steps, the event loop before each event.
void check_interrupt();

// Text into and out of Tcl. Tcl 8.6 keeps a character beyond U+FFFF as two 3-byte surrogate
// halves and a NUL as C0 80; everything the relay hands to Tcl goes through to_tcl and
// everything it reads back through from_tcl, so that the rest of the relay sees real UTF-8.
std::string to_tcl(std::string_view utf8);
// A surrogate half without its partner, which UTF-8 cannot hold, becomes U+FFFD.
std::string from_tcl(std::string_view tcl);

// Runs fn; an error that leaves it is reported on stderr as a callback error and swallowed.
// An interrupt is not reported here: the event loop ends on it once fn has returned. Returns
// false when fn failed.
bool run_guarded(const std::string& name, const std::function<void()>& fn);

class Toolkit {
  public:
    // Starts Tcl and Tk and creates the main window "."; throws TclError.
    Toolkit();
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;
    ~Toolkit();

    Tcl_Interp* interp() const noexcept { return interp_; }

    // Runs one Tcl command given as its words and returns its result; throws TclError.
    std::string call(std::initializer_list<std::string_view> words);
    std::string call(const std::vector<std::string>& words);
    int call_int(std::initializer_list<std::string_view> words);

    // A Tcl command that runs action under the error rule; returns the command's name.
    std::string command(const std::string& name, std::function<void()> action);

    // Arms a one-shot timer; the callback runs once under the error rule. Its token is not kept
    // for the program: timers are never cancelled, only dropped with the toolkit.
    void after(int ms, const std::string& name, std::function<void()> callback);

    // Timers armed and not yet run.
    std::size_t pending_timers() const noexcept { return pending_.size(); }

    // True while the main window exists.
    bool has_main_window() const;

    // Runs events until the main window is gone; throws KeyboardInterrupt on Ctrl+C.
    void run_event_loop();

    // Runs pending events without waiting (for tests and the first map of windows).
    void process_pending_events();

    struct Timer;

  private:
    Tcl_Interp* interp_ = nullptr;
    std::set<Timer*> pending_;
    friend void fire_timer(void*);
};

// A toplevel window of the toolkit, by its path name.
class Toplevel {
  public:
    Toplevel() = default;
    Toplevel(Toolkit* toolkit, std::string path) : tk_(toolkit), path_(std::move(path)) {}

    Toolkit& toolkit() const;
    const std::string& path() const noexcept { return path_; }
    explicit operator bool() const noexcept { return tk_ != nullptr; }

    int x() const { return winfo("x"); }
    int y() const { return winfo("y"); }
    int width() const { return winfo("width"); }
    int height() const { return winfo("height"); }
    void geometry(std::string_view size_and_place) const;
    void after(int ms, const std::string& name, std::function<void()> callback) const;

  private:
    int winfo(std::string_view what) const;
    Toolkit* tk_ = nullptr;
    std::string path_;
};

}  // namespace relay

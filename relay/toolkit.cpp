/*
 * Wraps a Tcl interpreter with Tk and lets C++ functions serve as its commands and timers. Calls
 * go in as lists of words, and a failed one comes back as a TclError carrying the interpreter's
 * own trace. In the other direction Tcl enters through run_action and fire_timer, which use
 * run_guarded so that no exception crosses Tcl's C frames. A timer stays in pending_ until it
 * fires or the toolkit is destroyed.
 */
#include "relay/toolkit.h"

#include <tcl.h>
#include <tk.h>

#include <memory>
#include <sstream>

#include "platform/console.h"
#include "platform/system.h"

namespace relay {

TclError::TclError(const std::string& message, std::string error_info, std::source_location where)
    : Error(message, where), error_info_(std::move(error_info)) {}

std::vector<std::string> TclError::trace() const {
    std::vector<std::string> lines = Traced::trace();
    std::istringstream in(error_info_);
    for (std::string line; std::getline(in, line);) {
        lines.push_back("    " + line);
    }
    return lines;
}

bool run_guarded(const std::string& name, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        platform::print_error(callback_error_report(name, e));
    } catch (...) {
        platform::print_error("Exception in callback " + name + "\nunknown error\n");
    }
    return false;
}

namespace {

TclError last_error(Tcl_Interp* interp,
                    std::source_location where = std::source_location::current()) {
    // Both texts are copied into the error here, because the next command in the interpreter may
    // overwrite them.
    const char* info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
    return TclError(Tcl_GetStringResult(interp), info ? info : "", where);
}

struct Action {
    std::string name;
    std::function<void()> fn;
};

int run_action(ClientData data, Tcl_Interp*, int, Tcl_Obj* const[]) {
    auto* action = static_cast<Action*>(data);
    run_guarded(action->name, action->fn);
    // Also after a failure: it has been reported by then, and an error code would make Tcl handle
    // it a second time.
    return TCL_OK;
}

void delete_action(ClientData data) {
    delete static_cast<Action*>(data);
}

}  // namespace

struct Toolkit::Timer {
    Toolkit* owner;
    std::string name;
    std::function<void()> fn;
    Tcl_TimerToken token = nullptr;
};

void fire_timer(ClientData data) {
    // Ownership moves here and the entry leaves pending_ before the callback runs. The destructor
    // can then not delete this timer again, and a callback that arms itself anew simply adds
    // another one.
    std::unique_ptr<Toolkit::Timer> timer(static_cast<Toolkit::Timer*>(data));
    timer->owner->pending_.erase(timer.get());
    run_guarded(timer->name, timer->fn);
}

Toolkit::Toolkit() {
    static bool found = false;
    if (!found) {
        // Has to run before the first interpreter is created; once per process is enough.
        Tcl_FindExecutable(nullptr);
        found = true;
    }
    interp_ = Tcl_CreateInterp();
    if (auto libs = platform::bundled_toolkit_libraries()) {
        // Set before the two init calls, which look for their script libraries through these
        // variables.
        Tcl_SetVar(interp_, "tcl_library", libs->tcl.c_str(), TCL_GLOBAL_ONLY);
        Tcl_SetVar(interp_, "tk_library", libs->tk.c_str(), TCL_GLOBAL_ONLY);
    }
    if (Tcl_Init(interp_) != TCL_OK || Tk_Init(interp_) != TCL_OK) {
        // The message is copied out before the interpreter holding it goes. A constructor that
        // throws gets no destructor call, so the interpreter is deleted here.
        TclError error = last_error(interp_);
        Tcl_DeleteInterp(interp_);
        interp_ = nullptr;
        throw error;
    }
}

Toolkit::~Toolkit() {
    for (Timer* timer : pending_) {
        // Tcl keeps timers apart from the interpreter, so one left armed could still fire with a
        // pointer to freed memory.
        Tcl_DeleteTimerHandler(timer->token);
        delete timer;
    }
    pending_.clear();
    if (interp_ == nullptr) {
        return;
    }
    if (has_main_window()) {
        Tk_DestroyWindow(Tk_MainWindow(interp_));
    }
    Tcl_DeleteInterp(interp_);
}

std::string Toolkit::call(const std::vector<std::string>& words) {
    std::vector<Tcl_Obj*> objs;
    objs.reserve(words.size());
    for (const auto& word : words) {
        Tcl_Obj* obj = Tcl_NewStringObj(word.data(), static_cast<int>(word.size()));
        // A new object starts with a count of zero; this reference keeps it alive during the call.
        // It is given back before the result is checked, so a throw leaks nothing.
        Tcl_IncrRefCount(obj);
        objs.push_back(obj);
    }
    // Each word arrives as one argument without substitution or splitting, so blanks and brackets
    // in a title need no quoting.
    const int code =
        Tcl_EvalObjv(interp_, static_cast<int>(objs.size()), objs.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* obj : objs) {
        Tcl_DecrRefCount(obj);
    }
    if (code != TCL_OK) {
        throw last_error(interp_);
    }
    return Tcl_GetStringResult(interp_);
}

std::string Toolkit::call(std::initializer_list<std::string_view> words) {
    return call(std::vector<std::string>(words.begin(), words.end()));
}

int Toolkit::call_int(std::initializer_list<std::string_view> words) {
    call(words);
    int value = 0;
    // Parses the result object still in the interpreter. On failure Tcl leaves its message there,
    // where last_error picks it up.
    if (Tcl_GetIntFromObj(interp_, Tcl_GetObjResult(interp_), &value) != TCL_OK) {
        throw last_error(interp_);
    }
    return value;
}

std::string Toolkit::command(const std::string& name, std::function<void()> action) {
    // Tcl owns the Action from here on and frees it through delete_action when the command is
    // deleted or replaced.
    Tcl_CreateObjCommand(interp_, name.c_str(), run_action, new Action{name, std::move(action)},
                         delete_action);
    return name;
}

void Toolkit::after(int ms, const std::string& name, std::function<void()> callback) {
    auto* timer = new Timer{this, name, std::move(callback)};
    pending_.insert(timer);
    // Timers fire only from the event loop, so the token is stored before the callback can run.
    timer->token = Tcl_CreateTimerHandler(ms, fire_timer, timer);
}

bool Toolkit::has_main_window() const {
    return interp_ != nullptr && Tk_MainWindow(interp_) != nullptr;
}

void Toolkit::run_event_loop() {
    while (Tk_GetNumMainWindows() > 0) {
        // Looked at between events, so a request does not break into a running callback.
        if (platform::interrupt_requested()) {
            throw KeyboardInterrupt();
        }
        Tcl_DoOneEvent(TCL_ALL_EVENTS);
    }
}

void Toolkit::process_pending_events() {
    while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
    }
}

Toolkit& Window::toolkit() const {
    // A Window made without a toolkit ends here with an Error, before the calls below can use the
    // null pointer.
    if (tk_ == nullptr) {
        throw Error("the window " + path_ + " does not exist yet");
    }
    return *tk_;
}

int Window::winfo(std::string_view what) const {
    return toolkit().call_int({"winfo", what, path_});
}

void Window::geometry(std::string_view size_and_place) const {
    toolkit().call({"wm", "geometry", path_, size_and_place});
}

void Window::after(int ms, const std::string& name, std::function<void()> callback) const {
    toolkit().after(ms, name, std::move(callback));
}

}  // namespace relay

#include "relay/toolkit.h"

#include <tcl.h>
#include <tk.h>

#include <limits>
#include <memory>
#include <sstream>

#include "platform/console.h"
#include "platform/system.h"

namespace relay {

namespace {

void find_tcl_library() {
    static const bool found = [] {
        Tcl_FindExecutable(nullptr);
        return true;
    }();
    (void)found;
}

// Tcl's own "utf-8" encoding turns 4-byte sequences into surrogate pairs on the way in and
// pairs them up again on the way out.
Tcl_Encoding utf8_encoding() {
    static const Tcl_Encoding encoding = [] {
        find_tcl_library();
        return Tcl_GetEncoding(nullptr, "utf-8");
    }();
    return encoding;
}

// Tcl's converters take int lengths.
int tcl_length(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw Error("text too long for the toolkit");
    }
    return static_cast<int>(text.size());
}

std::string taken(Tcl_DString& converted) {
    std::string text(Tcl_DStringValue(&converted), Tcl_DStringLength(&converted));
    Tcl_DStringFree(&converted);
    return text;
}

}  // namespace

std::string to_tcl(std::string_view utf8) {
    Tcl_DString converted;
    Tcl_ExternalToUtfDString(utf8_encoding(), utf8.data(), tcl_length(utf8), &converted);
    return taken(converted);
}

std::string from_tcl(std::string_view tcl) {
    Tcl_DString converted;
    Tcl_UtfToExternalDString(utf8_encoding(), tcl.data(), tcl_length(tcl), &converted);
    std::string text = taken(converted);
    // Pairs are joined by now: ED A0..BF is a half on its own.
    for (std::size_t at = text.find('\xED'); at != std::string::npos;
         at = text.find('\xED', at + 1)) {
        const auto second = static_cast<unsigned char>(at + 1 < text.size() ? text[at + 1] : 0);
        if (second >= 0xA0 && second <= 0xBF && at + 2 < text.size()) {
            text.replace(at, 3, "\xEF\xBF\xBD");
        }
    }
    return text;
}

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

void check_interrupt() {
    if (platform::interrupt_requested()) {
        throw KeyboardInterrupt();
    }
}

bool run_guarded(const std::string& name, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const KeyboardInterrupt&) {
        // The flag stays set: the loop reports it once.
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
    const char* info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
    return TclError(from_tcl(Tcl_GetStringResult(interp)), from_tcl(info ? info : ""), where);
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
    find_tcl_library();
    interp_ = Tcl_CreateInterp();
    if (auto libs = platform::bundled_toolkit_libraries()) {
        Tcl_SetVar(interp_, "tcl_library", to_tcl(libs->tcl).c_str(), TCL_GLOBAL_ONLY);
        Tcl_SetVar(interp_, "tk_library", to_tcl(libs->tk).c_str(), TCL_GLOBAL_ONLY);
    }
    if (Tcl_Init(interp_) != TCL_OK || Tk_Init(interp_) != TCL_OK) {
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
        const std::string tcl = to_tcl(word);
        Tcl_Obj* obj = Tcl_NewStringObj(tcl.data(), static_cast<int>(tcl.size()));
        Tcl_IncrRefCount(obj);
        objs.push_back(obj);
    }
    const int code =
        Tcl_EvalObjv(interp_, static_cast<int>(objs.size()), objs.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* obj : objs) {
        Tcl_DecrRefCount(obj);
    }
    if (code != TCL_OK) {
        throw last_error(interp_);
    }
    int length = 0;
    const char* result = Tcl_GetStringFromObj(Tcl_GetObjResult(interp_), &length);
    return from_tcl(std::string_view(result, static_cast<std::size_t>(length)));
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
    Tcl_CreateObjCommand(interp_, to_tcl(name).c_str(), run_action,
                         new Action{name, std::move(action)}, delete_action);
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
        check_interrupt();
        Tcl_DoOneEvent(TCL_ALL_EVENTS);
    }
}

void Toolkit::process_pending_events() {
    while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
    }
}

Toolkit& Toplevel::toolkit() const {
    if (tk_ == nullptr) {
        throw Error("the window " + path_ + " does not exist yet");
    }
    return *tk_;
}

int Toplevel::winfo(std::string_view what) const {
    return toolkit().call_int({"winfo", what, path_});
}

void Toplevel::geometry(std::string_view size_and_place) const {
    toolkit().call({"wm", "geometry", path_, size_and_place});
}

void Toplevel::after(int ms, const std::string& name, std::function<void()> callback) const {
    toolkit().after(ms, name, std::move(callback));
}

}  // namespace relay

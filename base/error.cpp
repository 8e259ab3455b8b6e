#include "base/error.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace relay {

std::vector<std::string> Traced::trace() const {
    return {std::string("  File \"") + where_.file_name() + "\", line " +
            std::to_string(where_.line()) + ", in " + where_.function_name()};
}

void throw_errno(int errnum, const std::string& what, std::source_location where) {
    throw OsError(std::error_code(errnum, std::generic_category()), what, where);
}

std::string error_kind(const std::exception& e) {
    if (const auto* traced = dynamic_cast<const Traced*>(&e)) {
        return traced->kind();
    }
    const char* mangled = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : mangled;
}

std::string error_summary(const std::exception& e) {
    return error_kind(e) + ": " + e.what();
}

namespace {

std::string trace_block(const std::exception& e) {
    // One frame: where the error was raised (for a Tcl error, followed by Tcl's own trace).
    std::string out = "Raised at:\n";
    if (const auto* traced = dynamic_cast<const Traced*>(&e)) {
        for (const auto& line : traced->trace()) {
            out += line + "\n";
        }
    } else {
        out += "  (raised outside the relay's own code)\n";
    }
    return out;
}

}  // namespace

std::string callback_error_report(const std::string& callback, const std::exception& e) {
    return "Exception in callback " + callback + "\n" + trace_block(e) + error_summary(e) + "\n";
}

std::string fatal_error_report(const std::string& stage, const std::exception& e) {
    return "Fatal error in " + stage + "\n" + trace_block(e) + error_summary(e) + "\n";
}

}  // namespace relay

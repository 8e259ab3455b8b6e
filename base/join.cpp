#include "base/join.h"

namespace relay {

namespace {

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string joined(std::string_view folder, std::string_view separator, std::string_view name) {
    if (folder.empty()) {
        return std::string(name);
    }
    std::string path(folder);
    path += separator;
    path += name;
    return path;
}

}  // namespace

std::string join_windows(std::string_view folder, std::string_view name) {
    const bool ends_in_separator =
        !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
    const bool bare_drive = folder.size() == 2 && is_ascii_letter(folder[0]) && folder[1] == ':';
    return joined(folder, ends_in_separator || bare_drive ? "" : "\\", name);
}

std::string join_posix(std::string_view folder, std::string_view name) {
    const bool ends_in_separator = !folder.empty() && folder.back() == '/';
    return joined(folder, ends_in_separator ? "" : "/", name);
}

std::string join_path(std::string_view folder, std::string_view name) {
#ifdef _WIN32
    return join_windows(folder, name);
#else
    return join_posix(folder, name);
#endif
}

}  // namespace relay

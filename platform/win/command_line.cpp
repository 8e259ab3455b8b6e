#include "platform/win/command_line.h"

namespace platform::win {

std::string command_line(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty()) {
            line += ' ';
        }
        const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
        if (quote) {
            line += '"';
        }
        // Backslashes are literal unless a double quote follows them.
        std::size_t backslashes = 0;
        for (char c : arg) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            if (c == '"') {
                line.append(backslashes * 2, '\\');
                line += "\\\"";
            } else {
                line.append(backslashes, '\\');
                line += c;
            }
            backslashes = 0;
        }
        // Before the closing quote they are doubled, so that it stays a quote.
        line.append(quote ? backslashes * 2 : backslashes, '\\');
        if (quote) {
            line += '"';
        }
    }
    return line;
}

}  // namespace platform::win

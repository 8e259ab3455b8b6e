#include "relay/writer.h"

#include "base/error.h"
#include "platform/console.h"
#include "platform/textfile.h"
#include "relay/state.h"

namespace relay {

void save_to_file(const std::vector<std::string>& valid_entries) {
    if (file_path.empty() || valid_entries.empty()) {
        platform::print_line(kNotReadMessage);
        return;
    }

    const std::string& last_entry = valid_entries.back();
    const std::size_t comma = last_entry.find(',');
    if (comma == std::string::npos) {
        throw Error("a command entry has no comma after its time stamp: " + last_entry);
    }
    const std::string current_command = last_entry.substr(comma + 1);
    if (current_command == last_command) {
        platform::print_line(kSameCommandMessage);
        return;
    }

    // The whole content goes out in one write right after the truncation, so an EA reading
    // meanwhile sees an empty file at worst, never a torn line. The file is rewritten in place:
    // a rename fails on Windows while the terminal holds it open.
    std::string content;
    for (const std::string& entry : valid_entries) {
        content += entry;
        content += '\n';
    }

    platform::TextFile file(file_path);
    try {
        file.write(content);
        platform::print_line(std::string(kExecutedMessage) + last_entry);
    } catch (...) {
        // Closed before the error leaves; a failing close becomes the error.
        file.close();
        throw;
    }
    file.close();
    last_command = current_command;
}

}  // namespace relay

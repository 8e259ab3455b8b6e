#include "link/folder.h"

#include "base/join.h"
#include "link/companion.h"
#include "platform/console.h"
#include "platform/textfile.h"
#include "relay/state.h"

namespace relay {

void choose_directory() {
    Toolkit& tk = root.toolkit();
    const std::string directory = tk.call({"tk_chooseDirectory"});
    if (directory.empty()) {
        return;  // cancelled
    }
    file_path = join_path(directory, "1_commands.txt");
    // Inserting keeps the old text, so without this a second choice would be put in front of the
    // first path.
    tk.call({file_path_entry, "delete", "0", "end"});
    tk.call({file_path_entry, "insert", "0", file_path});
    // The path stays set and shown even if a companion file cannot be made.
    create_additional_files(directory);
}

void create_file() {
    if (file_path.empty()) {
        platform::print_line("Chưa kết nối EA!!");
        return;
    }
    platform::TextFile file(file_path);
    file.write("");
    file.close();
    platform::print_line("EA đã được kết nối");
}

}  // namespace relay

#include "link/setup_window.h"

#include "link/folder.h"
#include "relay/scan.h"
#include "relay/state.h"

namespace relay {

void open_file_creation_window() {
    Toolkit& tk = root.toolkit();
    file_window = Toplevel(&tk, ".file_window");
    const std::string& w = file_window.path();
    tk.call({"toplevel", w});
    tk.call({"wm", "title", w, "Bắt đầu đọc"});
    tk.call({"wm", "geometry", w, "400x300"});

    tk.call({"label", w + ".label", "-text", "Chọn thư mục MQL5\\Files ở ô dưới"});
    tk.call({"pack", w + ".label", "-pady", "10"});

    file_path_entry = w + ".file_path_entry";
    tk.call({"entry", file_path_entry, "-width", "50"});
    tk.call({"pack", file_path_entry});

    tk.call({"button", w + ".choose_directory_btn", "-text", "Chọn thư mục", "-command",
             tk.command("choose_directory", choose_directory)});
    tk.call({"pack", w + ".choose_directory_btn", "-pady", "5"});

    tk.call({"button", w + ".create_file_btn", "-text", "Kết nối EA", "-command",
             tk.command("create_file", create_file)});
    tk.call({"pack", w + ".create_file_btn", "-pady", "10"});

    tk.call({"button", w + ".start_btn", "-text", "Start", "-command",
             tk.command("scan_for_alert", scan_for_alert)});
    tk.call({"pack", w + ".start_btn", "-pady", "10"});
}

}  // namespace relay

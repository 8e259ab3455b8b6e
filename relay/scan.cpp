#include "relay/scan.h"

#include <string>

#include "base/unicode.h"
#include "platform/console.h"
#include "relay/capture.h"
#include "relay/extract.h"
#include "relay/ocr.h"
#include "relay/state.h"
#include "relay/writer.h"

namespace relay {

void scan_for_alert() {
    // Read afresh each tick, in this order, and used as the toolkit reports them.
    const int x = root.x();
    const int y = root.y();
    const int width = root.width();
    const int height = root.height();

    const Image image = capture_screen_area(x, y, width, height);
    const std::string text = recognize_text(image);
    const std::string_view trimmed = trim(text, is_white_space_or_separator);
    if (trimmed.empty()) {
        platform::print_line("Không có văn bản nhận diện được.");
    } else {
        save_to_file(extract_valid_trades(trimmed));
    }
    // Last, so that a failed tick ends its own chain and no other.
    root.after(1000, "scan_for_alert", scan_for_alert);
}

}  // namespace relay

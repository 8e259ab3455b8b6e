// The scene of the capture benchmarks: black text on white under the relay's own scan frame,
// placed at 300x150+100+200. The toolkit's main window becomes relay::root.
#pragma once

#include <memory>
#include <string>

#include "relay/startup.h"
#include "relay/state.h"
#include "relay/toolkit.h"

namespace bench {

inline std::unique_ptr<relay::Toolkit> alert_under_scan_frame(const std::string& font) {
    auto tk = std::make_unique<relay::Toolkit>();
    relay::root = relay::Toplevel(tk.get(), ".");
    tk->call({"toplevel", ".text", "-background", "white"});
    tk->call({"wm", "geometry", ".text", "500x300+50+150"});
    tk->call(
        {"label", ".text.l", "-text", "buy,1.5", "-font", font + " 20", "-background", "white"});
    tk->call({"pack", ".text.l", "-expand", "1"});
    relay::configure_scan_frame(*tk);
    tk->call({"wm", "geometry", ".", "300x150+100+200"});
    tk->call({"update"});
    return tk;
}

}  // namespace bench

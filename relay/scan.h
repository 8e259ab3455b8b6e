// The scan tick.
#pragma once

namespace relay {

void scan_for_alert();

}  // namespace relay

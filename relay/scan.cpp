#include "relay/scan.h"

#include "relay/error.h"

namespace relay {

// Placeholder until capture, recognition and extraction are joined into the tick.
void scan_for_alert() {
    throw Error("the scan tick is not built yet");
}

}  // namespace relay

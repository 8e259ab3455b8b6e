// The housekeeping timers: size reset, console clearing, memory clean-up.
#pragma once

#include <functional>

namespace relay {

inline constexpr int kResetDelayMs = 6'000;
inline constexpr int kClearDelayMs = 180'000;
inline constexpr int kReleaseDelayMs = 5'400'000;

void reset_scan_window();
void clear_console_log();
void release_memory();

// The clean-up with its collection step given, so that its error path can be driven.
void release_memory_with(const std::function<void()>& collect);

}  // namespace relay

#!/usr/bin/env bash
# The Windows part of the test run: installs what it needs, builds the dependencies (once),
# relay.exe, the package, the Windows tests and benchmarks, makes a fresh wine prefix and runs
# the unit tests, the end-to-end run and the benchmarks under wine on private Xvfb screens, the
# capture's benchmark also on a 3840x2160 one. Exits non-zero on failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# The tests type and compare Vietnamese text, and wine takes its code page from the locale.
export LC_ALL=C.UTF-8

start=$SECONDS
install_windows_packages
"$RELAY_ROOT/scripts/windows/build.sh"
"$RELAY_ROOT/scripts/windows/package.sh"

export RELAY_WINEPREFIX=$RELAY_WIN_BUILD/wineprefix
rm -rf "$RELAY_WINEPREFIX"
status=0
"$RELAY_ROOT/tests/with-display.sh" "$RELAY_ROOT/tests/windows/run.sh" "$RELAY_WIN_BUILD" || status=1
# The capture's cost follows the scan frame, not the screen: its benchmark once more on a
# larger screen.
RELAY_SCREEN_SIZE=3840x2160 "$RELAY_ROOT/tests/with-display.sh" \
    "$RELAY_ROOT/tests/windows/run.sh" "$RELAY_WIN_BUILD" bench capture_bench || status=1
say "Windows tests $([ $status -eq 0 ] && echo passed || echo FAILED) in $((SECONDS - start)) s"
exit $status

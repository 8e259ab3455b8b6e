#!/usr/bin/env bash
# Cross-builds relay.exe, the stand-in OCR program, the Windows unit tests and benchmarks into
# $RELAY_WIN_BUILD/relay (the dependencies first, if they are not built yet).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$RELAY_ROOT/scripts/windows/deps.sh"
say "building relay.exe, the Windows tests and benchmarks"
cmake -S "$RELAY_ROOT" -B "$RELAY_WIN_BUILD/relay" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$RELAY_ROOT/cmake/mingw-toolchain.cmake" \
    -DRELAY_WIN_PREFIX="$RELAY_WIN_PREFIX" -DRELAY_BENCH=ON -DRELAY_TESTS=ON >/dev/null
cmake --build "$RELAY_WIN_BUILD/relay" -j"$RELAY_JOBS"

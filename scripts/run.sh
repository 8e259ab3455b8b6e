#!/usr/bin/env bash
# Installs what is missing, builds the relay and starts it on the current X display.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_packages "${build_packages[@]}"
build_relay "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DRELAY_TESTS=OFF -DRELAY_BENCH=OFF

if [ -z "${DISPLAY:-}" ]; then
    echo "No display: the relay shows windows and reads the screen, so it needs a desktop" >&2
    echo "(DISPLAY is not set). Built: $top/build/release/relay" >&2
    exit 1
fi
exec "$top/build/release/relay"

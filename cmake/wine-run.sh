#!/usr/bin/env bash
# Runs a Windows program under wine64 in the relay's test prefix (RELAY_WINEPREFIX, else
# WINEPREFIX, else wine's default). Used as the build's cross-compiling emulator.
set -euo pipefail
export WINEPREFIX=${RELAY_WINEPREFIX:-${WINEPREFIX:-$HOME/.wine}}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
exec "$wine" "$@"

#!/usr/bin/env bash
# Makes the Windows package $RELAY_WIN_BUILD/relay-windows.zip: a folder "relay" with relay.exe
# and the toolkit's script folders in lib/ beside it, where relay.exe looks for them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

exe=$RELAY_WIN_BUILD/relay/relay.exe
[ -f "$exe" ] || "$RELAY_ROOT/scripts/windows/build.sh"
stage=$RELAY_WIN_BUILD/package
rm -rf "$stage"
mkdir -p "$stage/relay/lib"
cp "$exe" "$stage/relay/"
$RELAY_HOST-strip "$stage/relay/relay.exe"
for lib in tcl8.6 tcl8 tk8.6; do
    cp -r "$RELAY_WIN_PREFIX/lib/$lib" "$stage/relay/lib/"
done
rm -rf "$stage/relay/lib/tk8.6/demos"
zip="$RELAY_WIN_BUILD/relay-windows.zip"
rm -f "$zip"
(cd "$stage" && zip -qr -9 "$zip" relay)
say "package: $zip ($(du -h "$zip" | cut -f1))"

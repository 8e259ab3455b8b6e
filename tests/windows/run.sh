#!/usr/bin/env bash
# Inside tests/with-display.sh: makes the wine prefix RELAY_WINEPREFIX, then runs the Windows
# unit tests, the end-to-end run and the Ctrl+C run of the package built in $1.
set -uo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=$RELAY_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

echo "== making the wine prefix"
"$here/wine-run.sh" wineboot --init >/dev/null 2>&1
"$wineserver" -w
# One server for the whole run; its helper processes start here, away from the tests' pipes,
# which they would otherwise hold open.
"$wineserver" -p
"$here/wine-run.sh" cmd /c exit </dev/null >/dev/null 2>&1

status=0
echo "== Windows unit tests"
ctest --test-dir "$build/relay" -j "$(nproc)" --output-on-failure || status=1
echo "== Windows end-to-end run"
"$here/e2e.sh" "$build/relay-windows.zip" "$build/relay/tests/fake_tesseract.exe" || status=1
echo "== Windows Ctrl+C run"
"$here/interrupt.sh" "$build/relay-windows.zip" || status=1

"$wineserver" -k 2>/dev/null || true
exit $status

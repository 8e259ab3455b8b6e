#!/usr/bin/env bash
# Inside tests/with-display.sh: makes the wine prefix RELAY_WINEPREFIX, then runs the Windows
# unit tests, the end-to-end run and the Ctrl+C run of the package built in $1 and, briefly, the
# benchmarks. With "bench" as $2 it runs only the benchmarks, all of them or those named after it.
set -uo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$(cd "$here/../../cmake" && pwd)/wine-run.sh
only=${2:-}
benches=("${@:3}")
export WINEPREFIX=$RELAY_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

echo "== making the wine prefix"
"$wine_run" wineboot --init >/dev/null 2>&1
"$wineserver" -w
# One server for the whole run; its helper processes start here, away from the tests' pipes,
# which they would otherwise hold open. Its programs see the size of the screen it started on,
# so a run on another screen needs a server of its own: the run ends by stopping it.
"$wineserver" -p
"$wine_run" cmd /c exit </dev/null >/dev/null 2>&1

status=0
if [ "$only" != bench ]; then
    echo "== Windows unit tests"
    ctest --test-dir "$build/relay" -j "$(nproc)" --output-on-failure || status=1
    echo "== Windows end-to-end run"
    "$here/e2e.sh" "$build/relay-windows.zip" "$build/relay/tests/fake_tesseract.exe" || status=1
    echo "== Windows Ctrl+C run"
    "$here/interrupt.sh" "$build/relay-windows.zip" || status=1
fi

# Benchmarks run briefly: they must work, their figures are for reading.
if [ ${#benches[@]} -eq 0 ]; then
    for bench in "$build"/relay/bench/*_bench.exe; do
        [ -f "$bench" ] && benches+=("$(basename "$bench" .exe)")
    done
fi
for bench in "${benches[@]}"; do
    echo "== Windows $bench"
    "$wine_run" "$build/relay/bench/$bench.exe" --benchmark_min_time=0.05 || status=1
done

"$wineserver" -k 2>/dev/null || true
exit $status

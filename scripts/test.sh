#!/usr/bin/env bash
# Installs what is missing, builds the relay with its tests and benchmarks, and runs them all:
# the tests on private Xvfb screens, the benchmarks briefly, then the Windows build under wine.
set -euo pipefail
source "$(dirname "$0")/common.sh"
# The tests type and compare Vietnamese text, and wine takes its code page from the locale.
export LC_ALL=C.UTF-8

install_packages "${build_packages[@]}" "${test_packages[@]}"
build_relay "$top/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo

status=0
"$top/tests/with-display.sh" ctest --test-dir "$top/build/test" --output-on-failure -j "$(nproc)" || status=1

# Benchmarks run briefly: they must work, their figures are for reading.
for bench in "$top"/build/test/bench/*_bench; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$top/tests/with-display.sh" "$bench" --benchmark_min_time=0.05 || status=1
done

if [ -x "$top/scripts/windows/test.sh" ]; then
    "$top/scripts/windows/test.sh" || status=1
fi

if [ $status -ne 0 ]; then
    echo "Some tests failed." >&2
fi
exit $status

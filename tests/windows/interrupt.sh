#!/usr/bin/env bash
# Ctrl+C into relay.exe from the Windows package under wine, which hands a SIGINT of the process
# to the console control handlers as CTRL_C_EVENT: at three moments of the run it must end the
# relay with its report and exit code 1. Needs DISPLAY (tests/with-display.sh) and
# RELAY_WINEPREFIX. Usage: interrupt.sh PACKAGE.zip
set -euo pipefail
zip=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$(cd "$here/../../cmake" && pwd)/wine-run.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/relay-interrupt.XXXXXX")
relay_pid=
cleanup() {
    [ -n "$relay_pid" ] && kill -KILL "$relay_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$here/checks.sh"
wait_for_file() {  # $1: seconds, $2: file that must exist, $3: regex it must hold (optional)
    local deadline=$((SECONDS + $1))
    while [ $SECONDS -lt $deadline ]; do
        if [ -e "$2" ] && { [ -z "${3:-}" ] || grep -qaE -- "$3" "$2"; }; then return 0; fi
        sleep 0.05
    done
    return 1
}

(cd "$work" && unzip -q "$zip")
relay_exe=$work/relay/relay.exe
init_tcl=$work/relay/lib/tcl8.6/init.tcl
cp "$init_tcl" "$work/init.tcl.orig"
out=$work/out.txt
err=$work/err.txt
clean_up_line=$'^\\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\\] Bộ nhớ đã được giải phóng\\.\r$'
report_end=$'^KeyboardInterrupt: interrupted from the console\r?$'

start_relay() {
    rm -f "$out" "$err"
    env -u TMPDIR "$wine_run" "$relay_exe" >"$out" 2>"$err" &
    relay_pid=$!
}
# Waits for the end of the relay and sets $status; kills it after 20 s.
end_of_relay() {
    status=
    for _ in $(seq 200); do
        kill -0 "$relay_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$relay_pid" 2>/dev/null; then
        kill -KILL "$relay_pid" 2>/dev/null || true
    fi
    wait "$relay_pid" && status=0 || status=$?
    relay_pid=
}
show() {
    echo "--- standard output"; cat "$out"
    echo "--- standard error"; cat "$err"
}

echo "Ctrl+C into relay.exe under wine"

# 1. While Tcl starts: the package's own init.tcl, in this copy, waits for a gate file first.
gate=$work/gate
reached=$work/reached
{
    printf 'close [open {Z:%s} w]\n' "$reached"
    printf 'while {![file exists {Z:%s}]} { after 5 }\n' "$gate"
    cat "$work/init.tcl.orig"
} >"$init_tcl"
start_relay
if wait_for_file 60 "$reached"; then
    kill -INT "$relay_pid"
    touch "$gate"
    end_of_relay
    check "while the toolkit starts: exit code 1" test "$status" -eq 1
    check "while the toolkit starts: the start-up's report" \
        grep -qaE $'^Fatal error in start-up\r?$' "$err"
    check "while the toolkit starts: it is a KeyboardInterrupt" grep -qaE "$report_end" "$err"
    check "while the toolkit starts: nothing on standard output" test ! -s "$out"
else
    fail "the relay did not reach the toolkit's start"
fi
[ "$failures" -eq 0 ] || show
cp "$work/init.tcl.orig" "$init_tcl"

# 2. The moment the start-up prints its clean-up line, its last step before the event loop.
# 3. While the event loop waits for events.
for moment in "at the clean-up line" "while the loop waits"; do
    before=$failures
    start_relay
    if wait_for_file 60 "$out" "$clean_up_line"; then
        [ "$moment" = "while the loop waits" ] && sleep 2
        kill -INT "$relay_pid"
        end_of_relay
        check "$moment: exit code 1" test "$status" -eq 1
        check "$moment: a KeyboardInterrupt report" grep -qaE "$report_end" "$err"
        check "$moment: of the start-up or the event loop" \
            grep -qaE $'^Fatal error in (start-up|the event loop)\r?$' "$err"
    else
        fail "$moment: the start-up did not print its line"
        end_of_relay
    fi
    [ "$failures" -eq "$before" ] || show
done

echo "interrupt: $failures failed"
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# Runs a command with a private Xvfb screen (RELAY_SCREEN_SIZE, 1920x1080 by default, access
# control on, so that Tk's send works) as DISPLAY; RELAY_WM_DISPLAY names a second one with
# openbox, for tests that need a window manager. Both are stopped when the command ends.
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/relay-display.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export XAUTHORITY="$work/auth"
size=${RELAY_SCREEN_SIZE:-1920x1080}
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')

# Starts a screen and sets $number to its display number.
start_screen() {
    local fifo="$work/$1.fd"
    mkfifo "$fifo"
    # Xvfb reads the authority file as it starts: the cookie is added for the display it picks,
    # so it gets a file of its own with the cookie for every display.
    local auth="$work/$1.auth"
    local n
    for n in $(seq 0 99); do xauth -f "$auth" add ":$n" . "$cookie" >/dev/null 2>&1; done
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -auth "$auth" 3>"$fifo" >/dev/null 2>&1 &
    pids+=($!)
    read -r number <"$fifo"
    xauth -f "$XAUTHORITY" add ":$number" . "$cookie" >/dev/null 2>&1
}

start_screen plain
export DISPLAY=":$number"
start_screen wm
export RELAY_WM_DISPLAY=":$number"
DISPLAY="$RELAY_WM_DISPLAY" openbox >/dev/null 2>&1 &
pids+=($!)
# Tests under the window manager expect it to be managing already.
for _ in $(seq 100); do
    DISPLAY="$RELAY_WM_DISPLAY" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
done
"$@"

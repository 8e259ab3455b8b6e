#!/usr/bin/env bash
# Runs a command with a private Xvfb screen (1920x1080, access control on, so that Tk's send
# works) as DISPLAY; RELAY_WM_DISPLAY names a second one with openbox, for tests that need a
# window manager. Both are stopped when the command ends.
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/relay-display.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_screen() {  # $1: name; prints the display number
    local auth="$work/$1.auth" fifo="$work/$1.fd"
    xauth -f "$auth" add ":0" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" >/dev/null 2>&1
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -auth "$auth" 3>"$fifo" >/dev/null 2>&1 &
    pids+=($!)
    local number
    read -r number <"$fifo"
    # The cookie was written for :0; register it for the display that was chosen.
    xauth -f "$auth" add ":$number" . "$(xauth -f "$auth" list | awk 'NR==1{print $3}')" >/dev/null 2>&1
    echo "$number"
}

plain=$(start_screen plain)
with_wm=$(start_screen wm)
export XAUTHORITY="$work/plain.auth"
# One authority file that knows both screens.
xauth -f "$work/wm.auth" list | while read -r _ proto key; do
    xauth -f "$XAUTHORITY" add ":$with_wm" "$proto" "$key" >/dev/null 2>&1
done
export DISPLAY=":$plain"
export RELAY_WM_DISPLAY=":$with_wm"
DISPLAY=":$with_wm" openbox >/dev/null 2>&1 &
pids+=($!)
"$@"

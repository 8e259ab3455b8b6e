#!/usr/bin/env bash
# relay.exe from the Windows package, driven under wine as a user would: keys into the set-up
# window, the folder typed into the system's folder dialog, a stand-in OCR program at the
# default Tesseract path. Needs the display pair of tests/with-display.sh (it uses the one with
# a window manager) and RELAY_WINEPREFIX. Usage: e2e.sh PACKAGE.zip FAKE_TESSERACT.exe
set -euo pipefail
zip=$(realpath "$1")
fake=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$(cd "$here/../../cmake" && pwd)/wine-run.sh
export DISPLAY=$RELAY_WM_DISPLAY
prefix=$RELAY_WINEPREFIX
work=$(mktemp -d "${TMPDIR:-/tmp}/relay-e2e.XXXXXX")
ocr_dir="$prefix/drive_c/Program Files/Tesseract-OCR"
relay_pid=
cleanup() {
    [ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null || true
    rm -rf "$work" "$ocr_dir"
}
trap cleanup EXIT

source "$here/checks.sh"
# Waits up to $2 seconds until the file $3 holds a line matching the regex $1.
wait_for() {
    local deadline=$((SECONDS + $2))
    while [ $SECONDS -lt $deadline ]; do
        grep -qaE -- "$1" "$3" 2>/dev/null && return 0
        sleep 0.2
    done
    return 1
}
count() { grep -caE -- "$1" "$2" 2>/dev/null || true; }
calls() { if [ -f "$ocr_dir/calls.log" ]; then wc -l <"$ocr_dir/calls.log"; else echo 0; fi; }
keys() {  # activates the set-up window and types the keys
    xdotool windowactivate --sync "$setup" >/dev/null 2>&1 || true
    sleep 0.3
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.2
    done
}
reply() { printf '%s' "$1" >"$ocr_dir/reply.txt"; }

# The package unpacked into a folder with Vietnamese letters: the toolkit's scripts are found
# beside relay.exe through wide paths. The terminal's folder holds characters beyond U+FFFF too,
# which Tcl keeps as surrogate halves: typed into the dialog, they must reach the files as such.
terminal_folder="MQL5 😀𠀀 thư mục"
mkdir -p "$work/Chương trình" "$work/$terminal_folder/Files" "$ocr_dir"
(cd "$work/Chương trình" && unzip -q "$zip")
cp "$fake" "$ocr_dir/tesseract.exe"
reply ""
files_unix="$work/$terminal_folder/Files"
files_win="Z:${files_unix//\//\\}"
command_file="$files_unix/1_commands.txt"
out=$work/out.txt
err=$work/err.txt

echo "end-to-end run of relay.exe under wine"
# wine hands Unix variables on as they are; a Unix TMPDIR means nothing to relay.exe.
env -u TMPDIR "$wine_run" "$work/Chương trình/relay/relay.exe" >"$out" 2>"$err" &
relay_pid=$!
setup=
for _ in $(seq 100); do
    setup=$(xdotool search --name "^Bắt đầu đọc$" 2>/dev/null | head -n1 || true)
    [ -n "$setup" ] && break
    sleep 0.2
done
frame=$(xdotool search --name "^Khung cảnh báo$" 2>/dev/null | head -n1 || true)
check "both windows are shown" test -n "$setup" -a -n "$frame"
check "the start-up prints the clean-up line, UTF-8 with CR LF" \
    wait_for $'^\\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\\] Bộ nhớ đã được giải phóng\\.\r$' 20 "$out"

# "Chọn thư mục": the folder is typed into the folder dialog.
open_dialog() {  # the keys that press "Chọn thư mục"
    keys "$@"
    dialog=
    for _ in $(seq 50); do
        dialog=$(xdotool search --name "^Select Folder$" 2>/dev/null | head -n1 || true)
        [ -n "$dialog" ] && return 0
        sleep 0.2
    done
    return 1
}
open_dialog Tab Tab space || true
check "the folder dialog opens" test -n "$dialog"
# The dialog takes keys only once it has settled, and xdotool's typing of letters outside the
# keyboard map may drop one now and then: a choice that did not make the companion files (its
# error is reported) is made again.
for _ in 1 2 3 4; do
    [ -n "$dialog" ] || break
    sleep 1
    xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
    sleep 0.5
    xdotool key ctrl+a
    xdotool type --delay 60 "$files_win"
    xdotool key Return
    wait_for ' đã được tạo\.' 8 "$out" && break
    if ! xdotool search --name "^Select Folder$" >/dev/null 2>&1; then
        # The focus came back to "Chọn thư mục".
        open_dialog space || break
    fi
done
check "the 30 companion files are made and reported" wait_for ' đã được tạo\.' 5 "$out"
sleep 1
check "30 companion files" test "$(count ' đã được tạo\.' "$out")" -eq 30
check "the companion files are in the chosen folder" \
    test "$(find "$files_unix" -maxdepth 1 -type f -name '*.txt' | wc -l)" -eq 30

# "Kết nối EA" empties the command file.
keys Tab space
check "Kết nối EA reports the connection" wait_for $'^EA đã được kết nối\r$' 10 "$out"
check "the command file is empty" test -f "$command_file" -a ! -s "$command_file"

# "Start": two command lines recognised.
reply $'buy,1.5\nsell,0.25\n'
keys Tab space
check "the first tick reports the executed command" \
    wait_for $'^EA đã thực hiện lệnh: [0-9]{2}:[0-9]{2}:[0-9]{2},sell,0\\.25\r$' 20 "$out"
check "the command file holds both entries with CR LF" \
    grep -sqaPz '^\d\d:\d\d:\d\d,buy,1\.5\r\n\d\d:\d\d:\d\d,sell,0\.25\r\n$' "$command_file"
check "the same command again prints Ok" wait_for $'^Ok\r$' 20 "$out"
check "the OCR program gets the quoted Windows command line" grep -sqaE \
    '^"C:\\Program Files\\Tesseract-OCR\\tesseract\.exe" C:\\[^ ]*\\tess_[a-z0-9_]{8}_input\.PNG C:\\[^ ]*\\tess_[a-z0-9_]{8} txt$' \
    "$ocr_dir/calls.log"

# A character outside the ANSI code page fails that tick with a report and ends the chain.
reply $'sell,\xd9\xa3\xd9\xa4\n'
check "an unencodable command fails its tick with a report" \
    wait_for 'UnicodeEncodeError: .*U\+0663' 20 "$err"
sleep 3
ticks=$(calls)
sleep 3
check "the failed chain has stopped" test "$(calls)" -eq "$ticks"
# The temporary folder as the OCR program was told it: C:\... inside the prefix.
temp_win=$(sed -nE 's/^.* (C:\\[^ ]*)\\tess_[a-z0-9_]{8} txt\r?$/\1/p' "$ocr_dir/calls.log" 2>/dev/null |
    head -n1)
temp_dir="$prefix/drive_c/$(printf '%s' "${temp_win#C:\\}" | tr '\\' /)"
no_exchange_files() { [ -n "$temp_win" ] && [ -d "$temp_dir" ] &&
    [ -z "$(find "$temp_dir" -maxdepth 1 -name 'tess_*' -print -quit)" ]; }
check "no exchange file is left in the temporary folder" no_exchange_files

# A new press starts a new chain, which writes the next command.
reply $'closelong,3\n'
keys space
check "a new chain writes the next command" \
    wait_for $'^EA đã thực hiện lệnh: [0-9]{2}:[0-9]{2}:[0-9]{2},closelong,3\r$' 20 "$out"
check "the command file holds the new entry" \
    grep -sqaPz '^\d\d:\d\d:\d\d,closelong,3\r\n$' "$command_file"

# An OCR program that fails: its status and its standard error lines, joined, in the report.
printf '1\nfirst line\r\nsecond line\n' >"$ocr_dir/status.txt"
check "a failing OCR program is reported with status and message" \
    wait_for 'TesseractError: .*1.*first line second line' 20 "$err"

# No OCR program at its path; a new press of Start runs into it.
rm "$ocr_dir/tesseract.exe" "$ocr_dir/status.txt"
keys space
check "a missing OCR program is reported with its path" wait_for \
    "C:\\\\Program Files\\\\Tesseract-OCR\\\\tesseract\\.exe is not installed or it's not in your PATH\\. See README file for more information\\." \
    20 "$err"

# Closing the scan frame ends the program with exit code 0.
xdotool windowactivate --sync "$frame" >/dev/null 2>&1 || true
sleep 0.3
xdotool key alt+F4
status=0
for _ in $(seq 50); do
    kill -0 "$relay_pid" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$relay_pid" 2>/dev/null; then
    fail "closing the scan frame ends the program"
else
    wait "$relay_pid" || status=$?
    relay_pid=
    check "closing the scan frame ends the program with exit code 0" test "$status" -eq 0
fi

if [ "$failures" -gt 0 ]; then
    echo "--- standard output"; cat "$out"
    echo "--- standard error"; cat "$err"
fi
echo "end-to-end: $failures failed"
[ "$failures" -eq 0 ]

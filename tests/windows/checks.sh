# The check lines of the Windows script tests, sourced by them: each check prints "ok" or
# "FAIL" with what it checks and counts the failures in $failures.
# shellcheck shell=bash
failures=0
pass() { printf '  ok   %s\n' "$1"; }
fail() {
    printf '  FAIL %s\n' "$1"
    failures=$((failures + 1))
}
check() {  # $1: what; the rest: a command that must succeed
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

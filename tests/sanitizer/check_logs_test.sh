#!/usr/bin/env bash
# The sanitizer log check passes logs of refused allocations alone and counts
# them, and fails on every other report: an AddressSanitizer error, a leak, an
# UndefinedBehaviorSanitizer runtime error, a warning of another kind, and a
# known warning followed by anything else. Usage: check_logs_test.sh CHECK_LOGS_SH
set -uo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
refused='==4242==WARNING: AddressSanitizer failed to allocate 0x400000000000 bytes'

# Runs the check on a folder of logs whose contents are the arguments; $1 is
# the status wanted, $2 the summary line wanted.
expect() {
    local want="$1" line="$2"
    shift 2
    local dir="$work/case$RANDOM$RANDOM" n=0 out rc=0
    mkdir -p "$dir"
    for text in "$@"; do
        n=$((n + 1))
        printf '%s\n' "$text" >"$dir/asan.$n"
    done
    out="$(bash "$check" "$dir" 2>/dev/null)" || rc=$?
    if [ "$rc" -ne "$want" ] || [ "$out" != "$line" ]; then
        echo "FAIL: logs [$*]: status $rc, '$out'; wanted $want, '$line'" >&2
        status=1
    fi
}

expect 0 "sanitizer: 0 known warnings (allocations refused on purpose), 0 reports"
expect 0 "sanitizer: 2 known warnings (allocations refused on purpose), 0 reports" \
    "$refused" "$refused"
expect 1 "sanitizer: 1 known warnings (allocations refused on purpose), 1 reports" \
    "$refused" "==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010"
expect 1 "sanitizer: 0 known warnings (allocations refused on purpose), 1 reports" \
    "==7==ERROR: LeakSanitizer: detected memory leaks"
expect 1 "sanitizer: 0 known warnings (allocations refused on purpose), 1 reports" \
    "src/game/step.cpp:40:7: runtime error: signed integer overflow"
expect 1 "sanitizer: 0 known warnings (allocations refused on purpose), 1 reports" \
    "==7==WARNING: AddressSanitizer: failed to intercept 'memcpy'"
expect 1 "sanitizer: 0 known warnings (allocations refused on purpose), 1 reports" \
    "$refused
    #0 0x4c1 in malloc"
[ "$status" -eq 0 ] && echo "the sanitizer logs are sorted as they should be"
exit "$status"

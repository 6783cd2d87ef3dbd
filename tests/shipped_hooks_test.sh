#!/usr/bin/env bash
# The shipped program carries no test hook: none of the game's own environment
# variables (SNAKE_...) among its strings, none of the hook setters among its
# symbols. The program with the test hooks must show every one of them, so
# that the look into the shipped one is known to see them.
# Usage: shipped_hooks_test.sh SHIPPED_PROGRAM HOOKED_PROGRAM
set -euo pipefail
shipped="$1"
hooked="$2"

variables=(SNAKE_STOP_AT_FILE_STEP SNAKE_TRACE_FRAMES SNAKE_TRACE_FIRST_FRAME SNAKE_ALLOW_OFFSCREEN SNAKE_TEST_CLOCK)
setters=(SetBoardPaintMemory SetStrokeFontDirectory)

# The environment variable names and hook setters that a program holds, one a line.
hooks_in() {
    {
        strings -a "$1" | grep -oE 'SNAKE_[A-Z_]+' || true
        nm -C "$1" | grep -oE "$(IFS='|'; echo "${setters[*]}")" || true
    } | sort -u
}

status=0
hooked_has="$(hooks_in "$hooked")"
for name in "${variables[@]}" "${setters[@]}"; do
    if ! grep -qx "$name" <<<"$hooked_has"; then
        echo "FAIL: $name not found in $hooked: the check cannot see it" >&2
        status=1
    fi
done
shipped_has="$(hooks_in "$shipped")"
if [ -n "$shipped_has" ]; then
    echo "FAIL: the shipped program $shipped holds test hooks:" >&2
    while read -r name; do echo "  $name" >&2; done <<<"$shipped_has"
    status=1
fi
[ "$status" -eq 0 ] && echo "no test hooks in $shipped"
exit "$status"

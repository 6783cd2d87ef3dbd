#!/bin/bash
# With no display the program reports the failed graphics start-up on the
# console, with no line end, waits for a line and exits 0; also at end of input.
E2E_NAME=no-display
source "$(dirname "$0")/lib.sh"
e2e_fresh_dir

expected="Graphics hardware not detected"
for input in enter eof; do
    log="${E2E_OUT_DIR}/stderr-${input}.txt"
    if [ "$input" = enter ]; then
        (sleep 0.3; printf '\n') | env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$SNAKE_BIN" >/dev/null 2>"$log"
    else
        env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$SNAKE_BIN" </dev/null >/dev/null 2>"$log"
    fi
    status=$?
    echo "$input: status $status, console '$(cat "$log")'"
    [ "$status" -eq 0 ] || fail "$input: exit status $status"
    # Exactly the text: no line end, nothing else.
    cmp -s "$log" <(printf '%s' "$expected") || fail "$input: console text differs"
done

# The program waits for the line: still running while no Enter came.
mkfifo "$E2E_WORK/in"
env -u DISPLAY -u WAYLAND_DISPLAY "$SNAKE_BIN" <"$E2E_WORK/in" 2>/dev/null &
SNAKE_PID=$!
exec 3>"$E2E_WORK/in"
sleep 0.5
kill -0 "$SNAKE_PID" 2>/dev/null || fail "did not wait for Enter"
printf '\n' >&3
e2e_wait_exit
exec 3>&-
[ "$EXIT_STATUS" = 0 ] || fail "status $EXIT_STATUS after Enter"
echo "PASS"

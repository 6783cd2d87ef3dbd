#!/bin/bash
# With no display the program reports the failed graphics start-up on the
# console, with no line end, waits for a line and exits 0; also at end of input.
# The wait is seen as a process state: the program asleep in a read of its
# standard input, a FIFO that the test holds open, with the report already
# written; only then does the test type the line.
E2E_NAME=no-display
source "$(dirname "$0")/lib.sh"
e2e_fresh_dir

expected="Graphics hardware not detected"

# The number of the read system call here, as /proc/PID/syscall shows it.
case "$(uname -m)" in
x86_64) SYS_READ=0 ;;
i?86 | arm*) SYS_READ=3 ;;
aarch64 | riscv64 | loongarch64) SYS_READ=63 ;;
*) fail "no read system call number known for $(uname -m): add it to $0" ;;
esac

# True while process $1 sleeps in a read of descriptor 0.
reads_its_input() {
    local number fd
    read -r number fd _ <"/proc/$1/syscall" 2>/dev/null || return 1
    [ "$number" = "$SYS_READ" ] && [ "$fd" = 0x0 ]
}

# Fails unless the console text of log $2 is exactly the report: no line end,
# nothing else; $1 names the case.
expect_report() {
    cmp -s "$2" <(printf '%s' "$expected") || fail "$1: console text '$(cat "$2")', expected '$expected'"
}

# End of input: the read returns at once.
log="${E2E_OUT_DIR}/stderr-eof.txt"
env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$SNAKE_BIN" </dev/null >/dev/null 2>"$log"
status=$?
echo "eof: status $status, console '$(cat "$log")'"
[ "$status" -eq 0 ] || fail "eof: exit status $status"
expect_report eof "$log"

# A line: the program waits in its read, still running, until the line comes.
log="${E2E_OUT_DIR}/stderr-enter.txt"
mkfifo "$E2E_WORK/in"
env -u DISPLAY -u WAYLAND_DISPLAY "$SNAKE_BIN" <"$E2E_WORK/in" >/dev/null 2>"$log" &
SNAKE_PID=$!
exec 3>"$E2E_WORK/in"
# At most 30 s to get there: only a hang takes that long.
for _ in $(seq 1500); do
    reads_its_input "$SNAKE_PID" && break
    kill -0 "$SNAKE_PID" 2>/dev/null || break
    sleep 0.02
done
reads_its_input "$SNAKE_PID" ||
    fail "enter: the program does not wait in a read of its input (ended: $(kill -0 "$SNAKE_PID" 2>/dev/null && echo no || echo yes)); console '$(cat "$log")'"
echo "enter: waits in its read, console '$(cat "$log")'"
expect_report "enter, before the line" "$log"
printf '\n' >&3
# The input stays open: the line ends the wait, not the end of the input.
for _ in $(seq 1500); do
    kill -0 "$SNAKE_PID" 2>/dev/null || break
    sleep 0.02
done
kill -0 "$SNAKE_PID" 2>/dev/null && fail "enter: still running 30 s after the line"
status=0
wait "$SNAKE_PID" || status=$?
SNAKE_PID=""
exec 3>&-
echo "enter: status $status, console '$(cat "$log")'"
[ "$status" -eq 0 ] || fail "enter: status $status after the line"
expect_report enter "$log"
echo "PASS"

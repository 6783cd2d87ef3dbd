#!/bin/bash
# Prints the game's tick period in the real window under a private Xvfb: for
# speed levels 0, 5 and 9 a game runs ~5 s along a row of a wall-free
# labyrinth; the frame trace of the program with the test hooks
# (build/snake_hooked, SNAKE_TRACE_FRAMES=1, one frame a tick, shown at
# the start of the tick's Delay) gives the tick periods, and their lateness
# against 190 - 20 x level ms is printed. Then the CPU share of one core that a
# game at levels 5 and 9 takes over 10 s, without the trace, and the X
# server's; the CPU share and wake-ups of the menu waiting, of a paused game
# and of a paused game minimised; and the system calls a frame at level 9
# (with strace, when installed). Usage: bench/tick_measure.sh [build-dir]   (not part of ctest)
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
export SNAKE_BIN="$build/snake" SNAKE_DATA="$here/../data" E2E_OUT="$build/bench/shots"
E2E_NAME=tick-measure
source "$here/../tests/e2e/lib.sh"

e2e_fresh_dir
e2e_start_xvfb
# Two labyrinths without a single wall rectangle: the snake wraps round row 3.
head -c 400 /dev/zero >labirint.dat
trace="$E2E_OUT_DIR/frames.txt"

frames() { grep -c '^frame ' "$trace"; }

# Starts the game at speed level $1 and leaves it waiting for the first key;
# with $2 "trace", every frame shown is traced.
start_game() {
    printf "\\001\\$(printf '%03o' "$1")" >settings.dat
    local program="$SNAKE_BIN"
    [ "${2:-}" = trace ] && program="$build/snake_hooked"
    SNAKE_TRACE_FRAMES="$([ "${2:-}" = trace ] && echo 1)" "$program" </dev/null 2>"$trace" &
    SNAKE_PID=$!
    e2e_find_window >/dev/null
    e2e_wait_menu menu
    e2e_keys Return
    e2e_wait_board game
    sleep 0.3
}

stop_game() {
    kill "$SNAKE_PID"
    wait "$SNAKE_PID" 2>/dev/null
    SNAKE_PID=""
}

echo "== tick period: lateness of each tick against its nominal delay"
for level in 0 5 9; do
    start_game "$level" trace
    first=$(($(frames) + 1))
    e2e_keys Right
    sleep 5
    last="$(frames)"
    e2e_keys Escape
    stop_game
    sed -n "${first},${last}p" "$trace" | awk -v level="$level" '
        { t[n++] = $2 }
        END {
            nominal = (190 - 20 * level) * 1000
            for (i = 1; i < n; ++i) late[i] = t[i] - t[i - 1] - nominal
            m = n - 1
            # Sort the lateness (insertion sort: a few hundred values).
            for (i = 2; i <= m; ++i) {
                v = late[i]
                for (j = i - 1; j >= 1 && late[j] > v; --j) late[j + 1] = late[j]
                late[j + 1] = v
            }
            printf "level %d (%d ms): %d ticks, lateness median %.3f ms, 90th %.3f ms, max %.3f ms, min %.3f ms\n",
                level, nominal / 1000, m, late[int((m + 1) / 2)] / 1000, late[int(m * 0.9)] / 1000,
                late[m] / 1000, late[1] / 1000
        }'
done

# CPU time of process $1 in microseconds: the run time of all its threads.
cpu_us() { cat /proc/"$1"/task/*/schedstat | awk '{ ns += $1 } END { printf "%d", ns / 1000 }'; }
for level in 5 9; do
    echo "== CPU share of a game at level $level over 10 s (no frame trace), and of the X server"
    start_game "$level"
    e2e_keys Right
    sleep 1
    t0="$(cpu_us "$SNAKE_PID")"
    x0="$(cpu_us "$XVFB_PID")"
    w0="$(date +%s%N)"
    sleep 10
    t1="$(cpu_us "$SNAKE_PID")"
    x1="$(cpu_us "$XVFB_PID")"
    w1="$(date +%s%N)"
    awk -v t="$((t1 - t0))" -v x="$((x1 - x0))" -v ns="$((w1 - w0))" \
        'BEGIN { s = ns / 1e9
                 printf "game: %.1f ms in %.2f s = %.2f %% of one core\n", t / 1000, s, t / 1e4 / s
                 printf "X server: %.1f ms = %.2f %% of one core\n", x / 1000, x / 1e4 / s }'
    e2e_keys Escape
    stop_game
done

# The CPU share of one core and the wake-ups a second (voluntary context
# switches of all threads) of the game over 10 s, printed as $1.
switches() { cat /proc/"$SNAKE_PID"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
idle_share() {
    local t0 c0 w0 t1 c1 w1
    t0="$(cpu_us "$SNAKE_PID")"
    c0="$(switches)"
    w0="$(date +%s%N)"
    sleep 10
    t1="$(cpu_us "$SNAKE_PID")"
    c1="$(switches)"
    w1="$(date +%s%N)"
    awk -v what="$1" -v t="$((t1 - t0))" -v c="$((c1 - c0))" -v ns="$((w1 - w0))" \
        'BEGIN { s = ns / 1e9
                 printf "%s: %.1f ms in %.2f s = %.3f %% of one core, %.1f wake-ups a second\n",
                        what, t / 1000, s, t / 1e4 / s, c / s }'
}

echo "== CPU share and wake-ups over 10 s: the menu waiting, a game at level 9 paused with p, the paused game minimised"
printf '\001\011' >settings.dat
e2e_start_snake
e2e_find_window >/dev/null
e2e_wait_menu menu
sleep 1
idle_share "menu waiting"
e2e_keys Return
e2e_wait_board game
e2e_keys Right p
sleep 1
idle_share "paused game"
xdotool windowunmap --sync "$WID"
sleep 1
idle_share "paused game, window minimised (unmapped)"
stop_game

if command -v strace >/dev/null; then
    echo "== system calls of a game at level 9 over 5 s (strace -c), per frame shown"
    start_game 9 trace
    e2e_keys Right
    sleep 1
    f0="$(frames)"
    timeout -s INT 5 strace -c -p "$SNAKE_PID" -o "$E2E_OUT_DIR/strace.txt" 2>/dev/null
    f1="$(frames)"
    # Rows: % time, seconds, usecs/call, calls, [errors,] syscall. The
    # trace's own line a frame is a write, left out.
    awk -v f="$((f1 - f0))" '$1 ~ /^[0-9.]+$/ && $NF != "total" && $NF != "write" {
            errors = NF == 6 ? $5 : 0
            printf "%-10s %6d calls (%d failed) = %.1f a frame\n", $NF, $4, errors, $4 / f
            total += $4
        }
        END { printf "all: %.1f calls a frame, %d frames\n", total / f, f }' "$E2E_OUT_DIR/strace.txt"
    e2e_keys Escape
    stop_game
fi

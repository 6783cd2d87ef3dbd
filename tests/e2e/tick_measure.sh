#!/bin/bash
# Prints the game's tick period in the real window under a private Xvfb: for
# speed levels 0, 5 and 9 a game runs ~5 s along a row of a wall-free
# labyrinth; the frame trace (SNAKE_TRACE_FRAMES=1, one frame a tick, shown at
# the start of the tick's Delay) gives the tick periods, and their lateness
# against 190 - 20 x level ms is printed. Then the CPU share of a game at level
# 5 over 10 s. Usage: tests/e2e/tick_measure.sh [build-dir]   (not part of ctest)
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
export SNAKE_BIN="$build/snake" SNAKE_DATA="$here/../../data" E2E_OUT="$build/tests/e2e/shots"
E2E_NAME=tick-measure
source "$here/lib.sh"

e2e_fresh_dir
e2e_start_xvfb
# Two labyrinths without a single wall rectangle: the snake wraps round row 3.
head -c 400 /dev/zero >labirint.dat
trace="$E2E_OUT_DIR/frames.txt"

frames() { grep -c '^frame ' "$trace"; }

# Starts the game at speed level $1 and leaves it waiting for the first key.
start_game() {
    printf "\\001\\$(printf '%03o' "$1")" >settings.dat
    SNAKE_TRACE_FRAMES=1 "$SNAKE_BIN" </dev/null 2>"$trace" &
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
    start_game "$level"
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

echo "== CPU share of a game at level 5 over 10 s"
start_game 5
e2e_keys Right
sleep 1
tck="$(getconf CLK_TCK)"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$SNAKE_PID/stat"; }
t0="$(cpu_ticks)"
f0="$(frames)"
w0="$(date +%s%N)"
sleep 10
t1="$(cpu_ticks)"
f1="$(frames)"
w1="$(date +%s%N)"
awk -v t="$((t1 - t0))" -v hz="$tck" -v ns="$((w1 - w0))" -v f="$((f1 - f0))" \
    'BEGIN { printf "CPU: %d ticks in %.2f s = %.2f %% of one core (%d frames shown)\n", t, ns / 1e9, 100 * t / hz / (ns / 1e9), f }'
e2e_keys Escape
stop_game

#!/bin/bash
# Prints the time from exec to the first frame on screen under a private Xvfb,
# median of 15 runs each: the game's first menu frame (SNAKE_TRACE_FIRST_FRAME)
# and a bare X client that maps a window and draws (bare_window), and their
# ratio; and the CPU time each took by then (all threads; both sleep once
# they have drawn), which a loaded machine disturbs less. Usage: bench/start_time.sh [build-dir]   (not part of ctest)
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
export SNAKE_BIN="$build/snake" SNAKE_DATA="$here/../data" E2E_OUT="$build/bench/shots"
E2E_NAME=start-time
source "$here/../tests/e2e/lib.sh"

e2e_fresh_dir
e2e_start_xvfb

# Prints the milliseconds from the exec of "$@" to its first-frame line, and
# the CPU milliseconds it used.
first_frame_ms() {
    local trace="$E2E_OUT_DIR/trace.txt" start_us frame_us pid cpu_ns
    : >"$trace"
    start_us=$(($(date +%s%N) / 1000))
    SNAKE_TRACE_FIRST_FRAME=1 "$@" </dev/null 2>"$trace" &
    pid=$!
    for _ in $(seq 500); do
        grep -q first-frame "$trace" && break
        sleep 0.005
    done
    frame_us="$(sed -n 's/^first-frame \([0-9]*\)$/\1/p' "$trace")"
    sleep 0.05
    cpu_ns="$(cat /proc/"$pid"/task/*/schedstat | awk '{ ns += $1 } END { printf "%d", ns }')"
    kill "$pid"
    wait "$pid" 2>/dev/null
    [ -n "$frame_us" ] || fail "no first-frame line from $1"
    awk -v a="$start_us" -v b="$frame_us" -v c="$cpu_ns" 'BEGIN { printf "%.1f %.1f\n", (b - a) / 1000, c / 1e6 }'
}

# The median of column $1 of the lines read.
median() { awk -v c="$1" '{ print $c }' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The date call before the exec costs about as long for both.
game_runs="$(for _ in $(seq 15); do first_frame_ms "$SNAKE_BIN"; done)"
bare_runs="$(for _ in $(seq 15); do first_frame_ms "$build/bench/bare_window"; done)"
game="$(median 1 <<<"$game_runs")"
bare="$(median 1 <<<"$bare_runs")"
echo "exec to first frame, median of 15: game $game ms, bare X client $bare ms"
echo "CPU by then, median: game $(median 2 <<<"$game_runs") ms, bare X client $(median 2 <<<"$bare_runs") ms"
awk -v g="$game" -v b="$bare" 'BEGIN { printf "ratio: %.1f\n", g / b }'

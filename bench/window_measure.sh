#!/bin/bash
# Prints the desktop program's figures under a private Xvfb: time from process
# start to the first menu frame, CPU share and peak memory of a menu waiting
# 10 s, Delay's lateness with a frame shown inside each wait, how soon a wait
# wakes for a key, and the present benchmark. The first frame is timed on the
# program with the test hooks (build/snake_hooked), which can trace it. Usage: bench/window_measure.sh [build-dir]   (not part of ctest)
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
export SNAKE_BIN="$build/snake" SNAKE_DATA="$here/../data" E2E_OUT="$build/bench/shots"
E2E_NAME=measure
source "$here/../tests/e2e/lib.sh"

e2e_fresh_dir
e2e_start_xvfb

echo "== time from process start to the first menu frame (5 runs)"
firsts=()
for run in 1 2 3 4 5; do
    start_us=$(($(date +%s%N) / 1000))
    SNAKE_TRACE_FIRST_FRAME=1 "$build/snake_hooked" </dev/null 2>"$E2E_OUT_DIR/trace.txt" &
    SNAKE_PID=$!
    for _ in $(seq 200); do
        grep -q first-frame "$E2E_OUT_DIR/trace.txt" && break
        sleep 0.01
    done
    frame_us="$(sed -n 's/^first-frame \([0-9]*\)$/\1/p' "$E2E_OUT_DIR/trace.txt")"
    kill "$SNAKE_PID"
    wait "$SNAKE_PID" 2>/dev/null
    SNAKE_PID=""
    [ -n "$frame_us" ] || fail "no first-frame trace"
    ms="$(awk -v a="$start_us" -v b="$frame_us" 'BEGIN { printf "%.1f", (b - a) / 1000 }')"
    firsts+=("$ms")
    echo "run $run: ${ms} ms"
done
echo "median: $(printf '%s\n' "${firsts[@]}" | sort -n | sed -n 3p) ms"

echo "== CPU share and peak memory of the menu waiting 10 s"
e2e_start_snake
e2e_find_window >/dev/null
sleep 1
tck="$(getconf CLK_TCK)"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$SNAKE_PID/stat"; }
t0="$(cpu_ticks)"
w0="$(date +%s%N)"
sleep 10
t1="$(cpu_ticks)"
w1="$(date +%s%N)"
awk -v t="$((t1 - t0))" -v hz="$tck" -v ns="$((w1 - w0))" \
    'BEGIN { printf "CPU: %d ticks in %.2f s = %.2f %% of one core\n", t, ns / 1e9, 100 * t / hz / (ns / 1e9) }'
grep -E 'VmHWM|VmRSS' "/proc/$SNAKE_PID/status"
kill "$SNAKE_PID"
wait "$SNAKE_PID" 2>/dev/null
SNAKE_PID=""

echo "== Delay lateness with a frame shown inside each wait; a wait's wake for a key"
"$build/bench/delay_measure"

echo "== present benchmark"
"$build/bench/present_bench" --benchmark_min_time=1

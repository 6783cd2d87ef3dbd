#!/bin/bash
# Prints the CPU a game at speed level 9 takes in a native Wayland window
# under a private headless sway (pixman renderer, one 1280 x 1024 output at
# desktop scale $2, 1 when unset): the game's CPU (all threads) and sway's
# over 5 s, in the window and then in full screen (F11), and the frames shown
# (the frame trace of the program with the test hooks, build/snake_hooked).
# A game wraps round row 3 of a wall-free labyrinth. Beside it, over the same
# seconds, runs the floor: a bare shared-memory client (build/bench/
# bare_wayland) rewriting one 8 x 8 area 100 times a second; both are given
# with their wake-ups (voluntary context switches) a second. The frame trace
# goes to a memory file system (/dev/shm) where there is one: a line written
# to a disk file costs the game some 15 us a frame in the kernel (the file's
# times, its journal), which a player's program, with no trace, never pays.
# With NO_TRACE=1 the game runs without the trace (as a player's does) and
# its frames are not counted; MEASURE_SECONDS sets the span (5 s).
# Compare with the X path: bench/tick_measure.sh.
# Usage: [NO_TRACE=1] [MEASURE_SECONDS=s] bench/wayland_cpu.sh [build-dir] [scale]   (not part of ctest)
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
scale="${2:-1}"
export SNAKE_BIN="$build/snake_hooked" SNAKE_DATA="$here/../data" E2E_OUT="$build/bench/shots"
E2E_NAME=wayland-cpu
source "$here/../tests/e2e/lib.sh"
source "$here/../tests/e2e/sway_lib.sh"

e2e_fresh_dir
sway_start 1280 1024 "$scale"
head -c 400 /dev/zero >labirint.dat
printf '\001\011' >settings.dat
trace_dir="$E2E_OUT_DIR"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    trace_dir="$(mktemp -d /dev/shm/wriggle-trace.XXXXXX)"
fi
trace="$trace_dir/frames.txt"
trace_env=(SNAKE_TRACE_FRAMES=1)
[ "${NO_TRACE:-0}" = 1 ] && trace_env=()
frames() { grep -c '^frame ' "$trace"; }
# CPU time of process $1 in microseconds: the run time of all its threads.
cpu_us() { cat /proc/"$1"/task/*/schedstat | awk '{ ns += $1 } END { printf "%d", ns / 1000 }'; }
# Times process $1 went to sleep of its own accord (all its threads).
wakes() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
BARE_PID=""
stop_bare() {
    [ -n "$BARE_PID" ] && kill "$BARE_PID" 2>/dev/null
    sway_cleanup
    if [ "$trace_dir" != "$E2E_OUT_DIR" ]; then rm -rf "$trace_dir"; fi
}
trap stop_bare EXIT

# Prints the game's and sway's CPU over the span, as $1.
measure() {
    local t0 s0 f0 w0 t1 s1 f1 w1 k0 k1 b0=0 b1=0 bk0=0 bk1=0
    t0="$(cpu_us "$SNAKE_PID")"
    k0="$(wakes "$SNAKE_PID")"
    [ -n "$BARE_PID" ] && { b0="$(cpu_us "$BARE_PID")"; bk0="$(wakes "$BARE_PID")"; }
    s0="$(cpu_us "$SWAY_PID")"
    f0="$(frames)"
    w0="$(date +%s%N)"
    sleep "${MEASURE_SECONDS:-5}"
    t1="$(cpu_us "$SNAKE_PID")"
    k1="$(wakes "$SNAKE_PID")"
    [ -n "$BARE_PID" ] && { b1="$(cpu_us "$BARE_PID")"; bk1="$(wakes "$BARE_PID")"; }
    s1="$(cpu_us "$SWAY_PID")"
    f1="$(frames)"
    w1="$(date +%s%N)"
    awk -v what="$1" -v t="$((t1 - t0))" -v c="$((s1 - s0))" -v f="$((f1 - f0))" -v ns="$((w1 - w0))" \
        -v k="$((k1 - k0))" -v b="$((b1 - b0))" -v bk="$((bk1 - bk0))" -v bare="$BARE_PID" \
        'BEGIN { s = ns / 1e9
                 shown = f > 0 ? sprintf("%d frames, %.1f us a frame", f, t / f) : "frames not counted"
                 printf "%s: game %.1f ms in %.2f s = %.2f %% of one core (%s, %.0f wake-ups a second); sway %.2f %%\n",
                        what, t / 1000, s, t / 1e4 / s, shown, k / s, c / 1e4 / s
                 if (bare != "")
                     printf "  beside it the bare shm client: %.2f %% of one core, %.0f wake-ups a second; the game takes %.2fx its CPU\n",
                            b / 1e4 / s, bk / s, (b > 0 ? t / b : 0) }'
}

# The floor starts first, so that the game's window then takes the focus.
if [ -x "$build/bench/bare_wayland" ]; then
    "$build/bench/bare_wayland" &
    BARE_PID=$!
    sleep 1
fi
env "${trace_env[@]}" "$SNAKE_BIN" </dev/null 2>"$trace" &
SNAKE_PID=$!
wait_state '^wriggle '
sleep 1
wtype -k Return
sleep 1
wtype -k Right
sleep 1
[ "${NO_TRACE:-0}" = 1 ] || [ "$(frames)" -gt 50 ] || fail "the game shows no frames: $(frames)"
echo "== a game at level 9, output 1280x1024 at scale $scale (SDL_VIDEODRIVER ${SDL_VIDEODRIVER:-unset})"
measure "window $(window_state | awk '{ print $4 "x" $5 }') points"
wtype -k F11
wait_state ' 1$'
# The game pauses while the window loses the focus on the way; a key goes on.
sleep 1
wtype -k Right
sleep 1
measure "full screen"

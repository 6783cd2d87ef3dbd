#!/bin/bash
# Prints the CPU a game at speed level 9 takes in a native Wayland window
# under a private headless sway (pixman renderer, one 1280 x 1024 output at
# desktop scale $2, 1 when unset): the game's CPU (all threads) and sway's
# over 5 s, in the window and then in full screen (F11), and the frames shown
# (the frame trace of the program with the test hooks, build/snake_hooked).
# A game wraps round row 3 of a wall-free labyrinth. Compare with the X path:
# bench/tick_measure.sh. Usage: bench/wayland_cpu.sh [build-dir] [scale]   (not part of ctest)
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
trace="$E2E_OUT_DIR/frames.txt"
frames() { grep -c '^frame ' "$trace"; }
# CPU time of process $1 in microseconds: the run time of all its threads.
cpu_us() { cat /proc/"$1"/task/*/schedstat | awk '{ ns += $1 } END { printf "%d", ns / 1000 }'; }

# Prints the game's and sway's CPU over 5 s, as $1.
measure() {
    local t0 s0 f0 w0 t1 s1 f1 w1
    t0="$(cpu_us "$SNAKE_PID")"
    s0="$(cpu_us "$SWAY_PID")"
    f0="$(frames)"
    w0="$(date +%s%N)"
    sleep 5
    t1="$(cpu_us "$SNAKE_PID")"
    s1="$(cpu_us "$SWAY_PID")"
    f1="$(frames)"
    w1="$(date +%s%N)"
    awk -v what="$1" -v t="$((t1 - t0))" -v c="$((s1 - s0))" -v f="$((f1 - f0))" -v ns="$((w1 - w0))" \
        'BEGIN { s = ns / 1e9
                 printf "%s: game %.1f ms in %.2f s = %.2f %% of one core (%d frames, %.1f us a frame); sway %.2f %%\n",
                        what, t / 1000, s, t / 1e4 / s, f, (f > 0 ? t / f : 0), c / 1e4 / s }'
}

SNAKE_TRACE_FRAMES=1 "$SNAKE_BIN" </dev/null 2>"$trace" &
SNAKE_PID=$!
wait_state '^wriggle '
sleep 1
wtype -k Return
sleep 1
wtype -k Right
sleep 1
[ "$(frames)" -gt 50 ] || fail "the game shows no frames: $(frames)"
echo "== a game at level 9, output 1280x1024 at scale $scale (SDL_VIDEODRIVER ${SDL_VIDEODRIVER:-unset})"
measure "window $(window_state | awk '{ print $4 "x" $5 }') points"
wtype -k F11
wait_state ' 1$'
# The game pauses while the window loses the focus on the way; a key goes on.
sleep 1
wtype -k Right
sleep 1
measure "full screen"

#!/bin/bash
# Prints the time from exec to the first frame on screen under a private Xvfb,
# median of 15 runs each (START_RUNS): the game's first menu frame (the test
# build's program, SNAKE_TRACE_FIRST_FRAME), a bare SDL program that opens a
# window and shows its surface once (bare_sdl_window: the floor SDL sets) and
# a bare X client that maps a window and draws (bare_window), and the ratios
# to the last; and the CPU time each took by then (all threads; each sleeps
# once it has drawn), which a loaded machine disturbs less.
# Usage: bench/start_time.sh [build-dir]   (not part of ctest)
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
export SNAKE_BIN="$build/snake_hooked" SNAKE_DATA="$here/../data" E2E_OUT="$build/bench/shots"
E2E_NAME=start-time
source "$here/../tests/e2e/lib.sh"

e2e_fresh_dir
e2e_start_xvfb

# Players are not root, and libX11 keeps its Compose cache for no root process:
# run as root, the script runs the two SDL programs as START_USER (nobody),
# with a home of its own in the output directory. setpriv's exec counts in
# their times; the bare X client, which opens no input method, runs without.
as_player=()
home="$HOME"
if [ "$(id -u)" = 0 ]; then
    player="${START_USER:-nobody}"
    home="$E2E_OUT_DIR/home"
    mkdir -p "$home"
    chown "$player" "$home"
    chmod 755 "$E2E_OUT_DIR"
    as_player=(setpriv --reuid="$player" --regid="$(id -g "$player")" --clear-groups)
fi

# Prints the milliseconds from the exec of "$@" to its first-frame line, and
# the CPU milliseconds it used. With "--player" first, runs it as the player.
first_frame_ms() {
    local wrap=()
    if [ "$1" = --player ]; then
        wrap=("${as_player[@]}")
        shift
    fi
    local trace="$E2E_OUT_DIR/trace.txt" start_us frame_us pid cpu_ns
    : >"$trace"
    start_us=$(($(date +%s%N) / 1000))
    HOME="$home" SNAKE_TRACE_FIRST_FRAME=1 "${wrap[@]}" "$@" </dev/null 2>"$trace" &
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

# The programs take turns, so that a change in the machine's load falls on
# all three alike. The date call before the exec costs about as long for each.
runs="${START_RUNS:-15}"
programs=("--player $SNAKE_BIN" "--player $build/bench/bare_sdl_window" "$build/bench/bare_window")
names=(game "bare SDL program" "bare X client")
results=("" "" "")
for _ in $(seq "$runs"); do
    for i in 0 1 2; do
        # shellcheck disable=SC2086 # the option and the path, without blanks
        results[i]+="$(first_frame_ms ${programs[i]})"$'\n'
    done
done
report() {
    local i line=$1 column=$2
    for i in 0 1 2; do
        line+="${i:+, }${names[i]} $(median "$column" <<<"${results[i]}") ms"
    done
    echo "${line/: , /: }"
}
report "exec to first frame, median of $runs: " 1
report "CPU by then, median: " 2
game="$(median 1 <<<"${results[0]}")"
sdl="$(median 1 <<<"${results[1]}")"
bare="$(median 1 <<<"${results[2]}")"
awk -v g="$game" -v s="$sdl" -v b="$bare" \
    'BEGIN { printf "ratio to the bare X client: game %.1f, bare SDL program %.1f\n", g / b, s / b }'

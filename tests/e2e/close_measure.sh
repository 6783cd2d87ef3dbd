#!/bin/bash
# Prints how soon the desktop program ends after its window is closed: under
# a private Xvfb with xfwm4, the close asked of the window manager (wmctrl,
# as the title bar's button does) while the menu waits; for each run the time
# until the window is gone and until the process has ended, then the median
# and the largest. With "busy" every core runs a busy loop meanwhile. Each
# end must give status 0 and an empty stderr. Usage:
#   tests/e2e/close_measure.sh [runs] [busy] [build-dir]   (not part of ctest)
here="$(cd "$(dirname "$0")" && pwd)"
runs="${1:-10}"
load="${2:-}"
build="$(cd "${3:-$here/../../build}" && pwd)"
export SNAKE_BIN="$build/snake" SNAKE_DATA="$here/../../data" E2E_OUT="$build/tests/e2e/shots"
E2E_NAME=close_measure
source "$here/lib.sh"

busy=()
stop_busy() {
    [ ${#busy[@]} -gt 0 ] && kill "${busy[@]}" 2>/dev/null
    busy=()
    e2e_cleanup
}
trap stop_busy EXIT

ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

e2e_fresh_dir
E2E_SCREEN=1024x768
e2e_start_xvfb
e2e_start_wm xfwm4
if [ "$load" = busy ]; then
    for _ in $(seq "$(nproc)"); do
        (while :; do :; done) &
        busy+=($!)
    done
fi
gone_ms=()
end_ms=()
for run in $(seq "$runs"); do
    e2e_start_snake
    e2e_find_window >/dev/null
    e2e_wait_menu "menu-$run"
    t0="$(date +%s%N)"
    wmctrl -i -c "$WID"
    gone=""
    for _ in $(seq 2000); do
        xdotool search --name '^Wriggle$' >/dev/null 2>&1 || { gone="$(ms_since "$t0")"; break; }
        sleep 0.002
    done
    status=0
    wait "$SNAKE_PID" || status=$?
    ended="$(ms_since "$t0")"
    SNAKE_PID=""
    [ -n "$gone" ] || fail "run $run: the window is still there after 4 s"
    [ "$status" -eq 0 ] || fail "run $run: exit status $status"
    [ -s "${E2E_OUT_DIR}/stderr.txt" ] && fail "run $run: the game wrote '$(cat "${E2E_OUT_DIR}/stderr.txt")'"
    echo "run $run: window gone after $gone ms, process ended after $ended ms"
    gone_ms+=("$gone")
    end_ms+=("$ended")
done
summary() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "median %d ms, largest %d ms", v[int((NR + 1) / 2)], v[NR] }'
}
echo "close to window gone: $(summary "${gone_ms[@]}"); close to process end: $(summary "${end_ms[@]}") (${runs} runs${load:+, every core busy})"

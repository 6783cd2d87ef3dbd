#!/bin/bash
# Every end of the program is clean on a busy machine: Exit, Esc in the main
# menu, closing the window and a runtime failure, each many times in a row
# while every core runs a busy loop. Each end gives status 0 and an empty
# stderr; the failure gives its error number and its report alone.
# Usage: ends_test.sh [runs]   (each kind of end on a display of its own, side
# by side); ends_test.sh --kind KIND [runs] runs one kind.
E2E_RUNS_DEFAULT=30

# True once process $1 has ended; once no window is named Wriggle; once the
# game's window shows or the game has ended; once screenshot menu-KIND shows
# the main menu's red highlight.
gone() { ! kill -0 "$1" 2>/dev/null; }
no_window() { ! xdotool search --name '^Wriggle$' >/dev/null 2>&1; }
window_or_end() { xdotool search --onlyvisible --name '^Wriggle$' >/dev/null 2>&1 || gone "$SNAKE_PID"; }
menu_shows() {
    e2e_shot "menu-${kind}"
    [ "$(e2e_count "menu-${kind}" 30 15 560 65 AA0000)" -gt 0 ]
}

# One kind of end, $2 times in a row, on a display of its own.
run_kind() {
    local kind="$1" runs="$2"
    E2E_NAME="ends-${kind}"
    source "$(dirname "$0")/lib.sh"
    e2e_fresh_dir
    e2e_start_xvfb
    [ "$kind" = close ] && e2e_start_wm
    local want_status=0 want_report=""
    if [ "$kind" = failure ]; then
        # Start Game then fails to open the labyrinths.
        rm labirint.dat
        want_status=2
        want_report="Runtime error 002 at LoadLevel."$'\n'
    fi
    local t0 run
    t0="$(date +%s%3N)"
    for run in $(seq "$runs"); do
        e2e_start_snake
        # The window, then the menu's red highlight over "Start Game" (the
        # game sleeps in its wait for a key), each within a minute.
        e2e_wait_for 60 window_or_end || fail "$kind, run $run: no window of the game in a minute"
        e2e_find_window >/dev/null
        e2e_wait_for 60 menu_shows || fail "$kind, run $run: no main menu in a minute"
        case "$kind" in
            exit)
                # Up from "Start Game" wraps round to "Exit".
                e2e_keys Up
                e2e_end_key Return
                ;;
            esc) e2e_end_key Escape ;;
            close) e2e_close_window ;;
            failure) e2e_end_key Return ;;
        esac
        # The end, and the server's dropping of the window, each within a
        # minute: only a hang takes that long.
        e2e_wait_for 60 gone "$SNAKE_PID" || fail "$kind, run $run: the game still runs a minute after its end"
        EXIT_STATUS=0
        wait "$SNAKE_PID" || EXIT_STATUS=$?
        SNAKE_PID=""
        e2e_wait_for 60 no_window || fail "$kind, run $run: the game's window is still there a minute after its end"
        e2e_release_keys
        [ "$EXIT_STATUS" = "$want_status" ] ||
            fail "$kind, run $run: exit status $EXIT_STATUS, expected $want_status; stderr: $(cat "${E2E_OUT_DIR}/stderr.txt")"
        cmp -s "${E2E_OUT_DIR}/stderr.txt" <(printf '%s' "$want_report") ||
            fail "$kind, run $run: stderr says '$(cat "${E2E_OUT_DIR}/stderr.txt")'"
    done
    echo "$kind: $runs ends, each with status $want_status and stderr '${want_report%$'\n'}', in $(($(date +%s%3N) - t0)) ms"
}

if [ "${1:-}" = --kind ]; then
    run_kind "$2" "${3:-$E2E_RUNS_DEFAULT}"
    echo "PASS"
    exit 0
fi

runs="${1:-$E2E_RUNS_DEFAULT}"
busy=()
stop_busy() {
    [ ${#busy[@]} -gt 0 ] && kill "${busy[@]}" 2>/dev/null
    wait 2>/dev/null
    return 0
}
trap stop_busy EXIT
trap 'exit 1' INT TERM
# Every core busy for the whole run, at the lowest priority so that the games
# and their X servers still get their turns; each loop also ends with this
# script, should it be killed.
for _ in $(seq "$(nproc)"); do
    nice -n 19 bash -c "while kill -0 $$ 2>/dev/null; do for _ in {1..10000}; do :; done; done" &
    busy+=($!)
done
echo "$(nproc) busy loops running"

out="${E2E_OUT:-/tmp/snake-e2e}/ends"
mkdir -p "$out"
kinds=(exit esc close failure)
pids=()
t0="$(date +%s%3N)"
for kind in "${kinds[@]}"; do
    bash "$0" --kind "$kind" "$runs" >"$out/${kind}.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!kinds[@]}"; do
    wait "${pids[$i]}" || failed=1
    grep -v '^PASS$' "$out/${kinds[$i]}.log"
done
echo "all kinds in $(($(date +%s%3N) - t0)) ms"
[ "$failed" -eq 0 ] || { echo "FAIL: an end was not clean" >&2; exit 1; }
echo "PASS"

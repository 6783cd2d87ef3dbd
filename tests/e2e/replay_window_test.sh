#!/bin/bash
# Runs recorded in the window and played back there. A game on the held
# clock (turns, then Esc) leaves last-run.txt; the replay program shows its
# last picture exactly as the game showed it, waits for a key, ends with 0
# and leaves every file of the folder as it was. Cut, altered and
# other-labyrinth runs are refused with one sentence and status 1, no window.
# The game of the day puts its score into daily.txt under today's date
# (UTC), leaves "high sco.txt" alone, and its run replays too.
E2E_NAME=replay_window
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
[ -n "${SNAKE_REPLAY_BIN:-}" ] || fail "SNAKE_REPLAY_BIN is not set (build/snake_replay)"

# Saves the picture of screenshot $1 alone (640x480, one pixel a picture
# pixel) as $1-picture.png.
picture_of() {
    convert "${E2E_OUT_DIR}/$1.png" \
        -crop "$((640 * PIC_SCALE))x$((480 * PIC_SCALE))+${PIC_X}+${PIC_Y}" +repage \
        -sample 640x480 "${E2E_OUT_DIR}/$1-picture.png"
}
# How many pixels of two saved pictures differ.
pictures_differ() {
    compare -metric AE "${E2E_OUT_DIR}/$1-picture.png" "${E2E_OUT_DIR}/$2-picture.png" null: 2>&1 |
        awk '{ print $1 + 0 }'
}
# Runs the replay program on $1 with no window expected; prints its status
# and checks that it said exactly one line matching $2.
expect_refused() {
    local status=0
    "$SNAKE_REPLAY_BIN" "$1" </dev/null 2>"${E2E_OUT_DIR}/refused.txt" || status=$?
    [ "$status" = 1 ] || fail "replay of $1: status $status, expected 1"
    if [ "$(wc -l <"${E2E_OUT_DIR}/refused.txt")" != 1 ] ||
        ! grep -q -- "$2" "${E2E_OUT_DIR}/refused.txt"; then
        fail "replay of $1 said: $(cat "${E2E_OUT_DIR}/refused.txt"), expected one line with '$2'"
    fi
    echo "refused $1: $(cat "${E2E_OUT_DIR}/refused.txt")"
}
# Starts the replay program with arguments $@ like the game.
start_replay() {
    "$SNAKE_REPLAY_BIN" "$@" </dev/null 2>"${E2E_OUT_DIR}/stderr.txt" &
    SNAKE_PID=$!
}

e2e_fresh_dir
e2e_start_xvfb
printf '\001\005' >settings.dat

# A game on the held clock: right, down, left, a few ticks each, then Esc.
e2e_hold_clock
e2e_start_snake
e2e_find_window
e2e_wait_menu menu
e2e_keys Return
e2e_wait_board board
at="$(e2e_tick)"
e2e_key_taken Right
e2e_wait_trace "^clock-wait $((at + 1))\$" 1 "the first tick after Right"
e2e_ticks 4 "four ticks right"
e2e_key_taken Down
e2e_ticks 3 "three ticks down"
e2e_key_taken Left
e2e_ticks 2 "two ticks left"
e2e_shot game-end
picture_of game-end
e2e_quit_keeping_run
[ ! -e last-run.tmp ] || fail "last-run.tmp left behind"
echo "game recorded: $(wc -c <last-run.txt) bytes"

# The replay: the same last picture, then any key ends it; nothing written.
before="$(sha256sum -- *)"
start_replay last-run.txt
e2e_find_window
differ=""
e2e_wait_start
while e2e_waiting; do
    e2e_shot replay-end
    picture_of replay-end
    differ="$(pictures_differ game-end replay-end)"
    [ "$differ" = 0 ] && break
    kill -0 "$SNAKE_PID" 2>/dev/null || fail "the replay ended before its last picture: $(cat "${E2E_OUT_DIR}/stderr.txt")"
    sleep 0.1
done
[ "$differ" = 0 ] || fail "the replay's last picture differs from the game's in $differ pixels"
e2e_end_key Return
e2e_wait_exit
[ "$EXIT_STATUS" = 0 ] || fail "the replay's exit status $EXIT_STATUS: $(cat "${E2E_OUT_DIR}/stderr.txt")"
[ "$(sha256sum -- *)" = "$before" ] || fail "the replay changed the folder"
echo "replay: the game's last picture, status 0, the folder unchanged"

# Refusals, before any window.
head -c 12 last-run.txt >cut.txt
expect_refused cut.txt "cut short"
run="$(cat last-run.txt)"
middle=$((${#run} / 2))
swap=A
[ "${run:$middle:1}" = A ] && swap=B
printf '%s\n' "${run:0:$middle}${swap}${run:$((middle + 1))}" >altered.txt
expect_refused altered.txt "altered"
cp labirint.dat labirint.orig
printf '\001' | dd of=labirint.dat bs=1 seek=9 conv=notrunc status=none
expect_refused last-run.txt "other game files"
mv labirint.orig labirint.dat
rm cut.txt altered.txt

# The game of the day: into the body at once, Enter, then the day's table.
table="$(sha256sum "high sco.txt")"
day_before="$(date -u +%F)"
start_replay --daily
e2e_find_window
e2e_wait_board daily
e2e_keys Left
e2e_shot_until daily-over 260 280 144 16 FFFFFF
e2e_keys Return
e2e_wait_start
while e2e_waiting && [ ! -e daily.txt ]; do sleep 0.1; done
day_after="$(date -u +%F)"
first="$(head -n 1 daily.txt | tr -d '\r')"
[ "$first" = "$day_before" ] || [ "$first" = "$day_after" ] ||
    fail "daily.txt starts with '$first', not today's date"
[ "$(sed -n 2p daily.txt | tr -d '\r')" = 0 ] || fail "daily.txt does not hold the score 0"
[ "$(sha256sum "high sco.txt")" = "$table" ] || fail "the game of the day changed high sco.txt"
e2e_end_key Escape
e2e_wait_exit
[ "$EXIT_STATUS" = 0 ] || fail "the game of the day's exit status $EXIT_STATUS"
echo "game of the day: daily.txt for $first, high sco.txt unchanged"

# Its run replays: "Game Over" again, Enter, status 0, nothing written.
before="$(sha256sum -- *)"
start_replay last-run.txt
e2e_find_window
e2e_shot_until replay-daily-over 260 280 144 16 FFFFFF
e2e_end_key Return
e2e_wait_exit
[ "$EXIT_STATUS" = 0 ] || fail "the daily replay's exit status $EXIT_STATUS: $(cat "${E2E_OUT_DIR}/stderr.txt")"
[ "$(sha256sum -- *)" = "$before" ] || fail "the daily replay changed the folder"
echo "PASS"

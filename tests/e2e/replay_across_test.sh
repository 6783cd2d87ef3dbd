#!/bin/bash
# Runs across the page and the window, on the held clock. The run that
# web_replay_across_record kept on the page (REPLAY_ACROSS_DIR/page: run.txt,
# the picture of each tick tick-K.png and of its end end.png) plays in the
# window's replay program: each tick shows the page's picture, the end the
# page's last, and the program ends with 0 (it played as recorded). Then a
# game recorded in the window leaves its run and the picture of each tick in
# REPLAY_ACROSS_DIR/window for web_replay_across_play.
E2E_NAME=replay_across
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
[ -n "${SNAKE_REPLAY_HOOKED_BIN:-}" ] || fail "SNAKE_REPLAY_HOOKED_BIN is not set (build/snake_replay_hooked)"
[ -n "${REPLAY_ACROSS_DIR:-}" ] || fail "REPLAY_ACROSS_DIR is not set"
page_dir="$REPLAY_ACROSS_DIR/page"
window_dir="$REPLAY_ACROSS_DIR/window"
rm -rf "$window_dir"
mkdir -p "$window_dir"

# The page's ticks: tick-1.png to tick-N.png.
[ -s "$page_dir/run.txt" ] || fail "no run from the page in $page_dir (web_replay_across_record makes it)"
page_ticks=0
while [ -f "$page_dir/tick-$((page_ticks + 1)).png" ]; do page_ticks=$((page_ticks + 1)); done
if [ "$page_ticks" = 0 ] || [ ! -f "$page_dir/end.png" ]; then
    fail "the page's pictures are missing in $page_dir"
fi

# Saves the picture of the screenshot taken now alone (640x480, one pixel a
# picture pixel, 8-bit RGB) as file $1.
save_picture() {
    e2e_shot now
    convert "${E2E_OUT_DIR}/now.png" \
        -crop "$((640 * PIC_SCALE))x$((480 * PIC_SCALE))+${PIC_X}+${PIC_Y}" +repage \
        -sample 640x480 "PNG24:$1"
}
# How many pixels of two pictures differ.
pictures_differ() {
    compare -metric AE "$1" "$2" null: 2>&1 | awk '{ print $1 + 0 }'
}
# Fails unless the window shows picture $1 now; $2 says which.
expect_picture() {
    save_picture "${E2E_OUT_DIR}/$2.png"
    local differ
    differ="$(pictures_differ "$1" "${E2E_OUT_DIR}/$2.png")"
    [ "$differ" = 0 ] || fail "$2: $differ pixels differ from $1 (the window's: ${E2E_OUT_DIR}/$2.png)"
}

e2e_fresh_dir
e2e_start_xvfb
e2e_hold_clock

# The page's run in the replay program, one tick at a time.
cp "$page_dir/run.txt" page-run.txt
"$SNAKE_REPLAY_HOOKED_BIN" page-run.txt </dev/null 2>"${E2E_OUT_DIR}/stderr.txt" &
SNAKE_PID=$!
e2e_find_window
for ((k = 1; k <= page_ticks; k++)); do
    e2e_wait_trace "^clock-wait $k\$" 1 "tick $k of the page's run"
    expect_picture "$page_dir/tick-$k.png" "replay-tick-$k"
    e2e_grant 1
done
# After its last tick the run ends on the page's last picture, and ticks no more.
differ=""
e2e_wait_start
while e2e_waiting; do
    save_picture "${E2E_OUT_DIR}/replay-end.png"
    differ="$(pictures_differ "$page_dir/end.png" "${E2E_OUT_DIR}/replay-end.png")"
    [ "$differ" = 0 ] && break
    kill -0 "$SNAKE_PID" 2>/dev/null || fail "the replay ended before the page's last picture: $(tail -n 3 "${E2E_OUT_DIR}/stderr.txt")"
    sleep 0.1
done
[ "$differ" = 0 ] || fail "the replay's last picture differs from the page's in $differ pixels"
[ "$(e2e_trace_count "^clock-wait $((page_ticks + 1))\$")" = 0 ] ||
    fail "the replay went on past the page's $page_ticks ticks"
# What follows the key runs on time the clock need not hold.
e2e_grant 100000
e2e_end_key Return
e2e_wait_exit
[ "$EXIT_STATUS" = 0 ] || fail "the replay's exit status $EXIT_STATUS: $(cat "${E2E_OUT_DIR}/stderr.txt")"
echo "the page's run: $page_ticks ticks and its end as the page showed them, status 0"

# A game of the window's own: right, down at tick 5, left at tick 8, Esc at
# tick 10; the picture of each tick kept.
rm page-run.txt last-run.txt 2>/dev/null
e2e_start_snake
e2e_find_window
e2e_wait_menu menu
e2e_keys Return
e2e_wait_board board
at="$(e2e_tick)"
e2e_key_taken Right
declare -A turns=([5]=Down [8]=Left)
last=10
for ((k = 1; ; k++)); do
    e2e_wait_trace "^clock-wait $((at + k))\$" 1 "tick $k of the window's game"
    save_picture "$window_dir/tick-$k.png"
    [ "$k" = "$last" ] && break
    [ -n "${turns[$k]:-}" ] && e2e_key_taken "${turns[$k]}"
    e2e_grant 1
done
# Esc leaves the board as it stands: a replay ends on this picture.
cp "$window_dir/tick-$last.png" "$window_dir/end.png"
e2e_quit_keeping_run
# The run last: the page's side takes it as the sign that all is there.
cp last-run.txt "$window_dir/run.txt"
echo "the window's game: $last ticks kept in $window_dir"
echo "PASS"

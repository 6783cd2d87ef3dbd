#!/bin/bash
# The window under a window manager. Closing it ends the program at once with
# status 0 and leaves the data files as they were: in the main menu, during a
# game and at the "Game Over" wait. F11 turns it into a desktop full screen
# with the picture at scale 2, centred between black bars, and F11 again gives
# the window back; keys still reach the menu afterwards.
E2E_NAME=window_manager
source "$(dirname "$0")/lib.sh"

RED=AA0000
WHITE=FFFFFF
LIGHT_GREEN=55FF55

# Prints name, size and checksum of every file in the working directory.
files_state() { find . -type f -printf '%P %s ' -exec md5sum {} \; | sort; }

# Closes the window and expects the game to end with status 0, nothing on
# stderr but the held clock's trace lines, and the working directory's files
# as they were. (How soon it ends is measured, not tested: bench/window_measure.sh.)
expect_close_ends() {
    local what="$1" before="$2" said
    e2e_close_window
    e2e_wait_exit
    echo "$what: closed, exit status $EXIT_STATUS"
    [ "$EXIT_STATUS" = 0 ] || fail "$what: exit status $EXIT_STATUS after the close"
    said="$(grep -vE '^(clock-wait [0-9]+|key [0-9]+ [0-9]+|look-away)$' "${E2E_OUT_DIR}/stderr.txt")"
    [ -z "$said" ] || fail "$what: stderr says $said"
    [ ! -e temp.txt ] || fail "$what: temp.txt left behind"
    [ "$(files_state)" = "$before" ] || fail "$what: the data files changed"
}

# Prints the snake's cells (column row, 1-based) of screenshot $1's board.
snake_cells() {
    e2e_board "$1" | awk '{ for (x = 1; x <= 50; ++x) if (substr($0, x, 1) == "S") print x, NR }'
}

# Screenshots of <name> until the red "Start Game" spans the screen rectangle
# $2; sets full_red to where it was last seen.
wait_extent() {
    full_red=""
    e2e_wait_start
    while e2e_waiting; do
        e2e_shot "$1"
        full_red="$(e2e_extent "$1" "$RED")"
        [ "$full_red" = "$2" ] && return 0
        sleep 0.1
    done
}

e2e_fresh_dir
e2e_start_xvfb
e2e_start_wm
shipped="$(files_state)"

# The game started afresh, at its main menu; then Start Game chosen.
start_at_menu() {
    e2e_start_snake
    e2e_find_window
    e2e_wait_menu "$1"
}
start_game() {
    e2e_keys Return
    e2e_wait_board "$1"
}

# 1. In the main menu.
start_at_menu close-menu
expect_close_ends "main menu" "$shipped"

# 2. During a game, in the test build on the held clock: Start Game, Right,
# and the snake on its way along row 3, two ticks on.
shipped_bin="$SNAKE_BIN"
e2e_hold_clock
start_at_menu close-game-menu
start_game close-game-start
e2e_key_taken Right
e2e_wait_trace '^clock-wait 1$' 1 "the first tick after Right"
e2e_ticks 2 "two ticks along row 3"
e2e_shot close-game
mapfile -t snake < <(snake_cells close-game)
echo "close-game: snake ${snake[*]}"
[ "${#snake[@]}" -eq 4 ] || fail "close-game: the snake has ${#snake[@]} cells"
read -r hx hy <<<"${snake[3]}"
[ "$hy" -eq 3 ] && [ "$hx" -eq 9 ] || fail "close-game: three ticks after Right the head is at ($hx, $hy), not (9, 3)"
expect_close_ends "during a game" "$shipped"
SNAKE_BIN="$shipped_bin"
unset SNAKE_TEST_CLOCK

# 3. At the "Game Over" wait: Left at once runs the head into the body.
start_at_menu close-over-menu
start_game close-over-start
e2e_keys Left
e2e_shot_until close-over 260 280 144 16 "$WHITE"
e2e_expect_text close-over 260 280 "$WHITE" "Game Over" 2
expect_close_ends "Game Over wait" "$shipped"

# 4. F11: full screen and back, in the main menu.
e2e_start_snake
e2e_find_window
[ "$PIC_SCALE" -eq 2 ] || fail "picture scale $PIC_SCALE in the window, expected 2"
read -r wx wy ww wh <<<"$(e2e_window_geometry)"
e2e_wait_menu fs-window
window_red="$(e2e_extent fs-window "$RED")"
read -r rw rh rx ry <<<"$(tr 'x+' '  ' <<<"$window_red")"
echo "fs-window: window ${ww}x${wh}+${wx}+${wy}, red 'Start Game' at $window_red"

e2e_keys F11
e2e_wait_geometry "0 0 1280 1024"
xprop -id "$WID" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || fail "F11: no full-screen state"
e2e_find_window
[ "$PIC_SCALE" -eq 2 ] && [ "$PIC_X" -eq 0 ] && [ "$PIC_Y" -eq 32 ] ||
    fail "F11: picture at ${PIC_X},${PIC_Y} scale $PIC_SCALE, expected 0,32 scale 2"
# "Start Game" lies where it lay in the window, moved with the picture's
# corner, once the window is drawn at its new size (a switch may show the old
# picture for a frame).
expected_red="${rw}x${rh}+$((rx - wx))+$((ry - wy + 32))"
wait_extent fs-full "$expected_red"
echo "fs-full: red 'Start Game' at $full_red, expected $expected_red"
[ "$full_red" = "$expected_red" ] || fail "F11: 'Start Game' at $full_red, expected $expected_red"
# The bars above and below the picture are black; the rest of item 0 is not red.
for bar in 1280x32+0+0 1280x32+0+992; do
    colours="$(convert "${E2E_OUT_DIR}/fs-full.png" -crop "$bar" +repage -depth 8 -format %c histogram:info:- |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F | sort -u | tr '\n' ' ')"
    [ "$colours" = "000000 " ] || fail "F11: the bar $bar shows the colours $colours"
done
[ "$(e2e_count fs-full 30 85 560 300 "$RED")" -eq 0 ] || fail "F11: red below 'Start Game'"

e2e_keys F11
e2e_wait_geometry "$wx $wy $ww $wh"
! xprop -id "$WID" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || fail "F11 again: still full screen"
e2e_find_window
wait_extent fs-back "$window_red"
[ "$full_red" = "$window_red" ] || fail "F11 again: 'Start Game' at $full_red, expected $window_red"

# Keys still reach the menu: Down moves the highlight to Settings.
e2e_keys Down
e2e_shot_until fs-down 30 85 560 65 "$RED"
[ "$(e2e_count fs-down 30 15 560 65 "$RED")" -eq 0 ] || fail "after F11: 'Start Game' still red"
echo "F11: full screen 1280x1024 with the picture at 0,32 scale 2, back to ${ww}x${wh}, Down moves the highlight"
expect_close_ends "after full screen" "$shipped"
echo "PASS"

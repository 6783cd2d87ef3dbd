#!/bin/bash
# Whole games in a real window. First, in the shipped program on the real
# clock: Left at once runs the head into the body, "Game Over" waits for
# Enter, and the score 0 is merged into the shipped table as line 10; Exit
# ends with 0. Second, in the test build on a clock the test holds, in
# labyrinth 2: the game screen (frame, field, walls, snake, food, status
# values), the snake steered right and down into a wall one cell a tick, and
# the table merged again.
E2E_NAME=game
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

RED=AA0000
WHITE=FFFFFF
LIGHT_GREEN=55FF55
GREY=555555
LABYRINTH_2="$here/../../tools/labyrinths/2.txt"
CRLF=$'\r\n'

e2e_fresh_dir
e2e_start_xvfb
e2e_start_snake
e2e_find_window
e2e_wait_menu menu

# Prints the board of screenshot $1 with snake and food cells read as empty.
board_ground() { e2e_board "$1" | tr SF ..; }
# Prints "column row" (1-based) of every cell of screenshot $1's board holding $2.
cells_of() {
    e2e_board "$1" | awk -v c="$2" '{ for (x = 1; x <= 50; ++x) if (substr($0, x, 1) == c) print x, NR }'
}

# Waits for "Game Over" (DEFAULT_FONT size 2, white, top-left at (260, 280))
# in screenshot $1 as all the screen shows: black, and white only in the
# caption.
expect_game_over() {
    local colours="" outside=""
    e2e_wait_start
    while e2e_waiting; do
        e2e_shot "$1"
        colours="$(e2e_colours "$1" 0 0 640 480 | tr '\n' ' ')"
        outside=$(($(e2e_count "$1" 0 0 640 480 "$WHITE") - $(e2e_count "$1" 260 280 144 16 "$WHITE")))
        [ "$colours" = "000000 FFFFFF " ] && [ "$outside" -eq 0 ] && break
        sleep 0.1
    done
    [ "$colours" = "000000 FFFFFF " ] || fail "$1: the game-over screen shows the colours $colours, not black and white alone"
    [ "$outside" -eq 0 ] || fail "$1: white outside the game-over caption"
    e2e_expect_text "$1" 260 280 "$WHITE" "Game Over" 2
}

# Waits for "high sco.txt" to hold exactly the bytes $1.
expect_table() {
    e2e_wait_start
    while e2e_waiting; do
        cmp -s "high sco.txt" <(printf '%s' "$1") && return 0
        sleep 0.1
    done
    od -c "high sco.txt" | head -n 20 >&2
    fail "high sco.txt is not the merged table"
}

# Game 1: Left as the first key sends the head at (6, 3) into the body at (5, 3).
shipped="$(cat "high sco.txt")"
e2e_keys Return
e2e_wait_board game1
[ "$(cells_of game1 S | tr '\n' ' ')" = "3 3 4 3 5 3 6 3 " ] || fail "game1: the snake is not at (3..6, 3)"
e2e_keys Left
expect_game_over game1-over
# Only Enter ends the wait: had Esc ended it, the menu would take Down and
# Return and show the score table instead of the menu below.
[ "$(cat "high sco.txt")" = "$shipped" ] || fail "the table changed before Enter"
e2e_keys Escape Down Return
# The shipped table ends in 9 and 0: the new 0 goes in above the shipped one
# as line 10, which moves to line 11; all lines CR LF ended.
expected=""
for score in 90 72 63 54 45 36 27 18 9 0 0; do expected+="${score}${CRLF}"; done
expect_table "$expected"
echo "game 1: table merged, 0 as line 10"
[ ! -e temp.txt ] || fail "temp.txt left behind"
e2e_wait_menu menu-after1
e2e_keys Up
e2e_end_key Return
e2e_wait_exit
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after Exit"
[ ! -s "${E2E_OUT_DIR}/stderr.txt" ] || fail "stderr after Exit: $(cat "${E2E_OUT_DIR}/stderr.txt")"
echo "game 1: Exit ended the shipped program with 0"

# Game 2: the test build on the held clock, labyrinth 2 at speed 0, a short
# table of our own.
printf '\002\000' >settings.dat
printf '500\r\n400\r\n300\r\n200\r\n100\r\n' >"high sco.txt"
e2e_hold_clock
e2e_start_snake
e2e_find_window
e2e_wait_menu menu-held
# The run passes row 3 from column 7 to the turn (16 to 23) and that column
# from row 4 to 13; a food there would grow the snake, so such a game is left
# with Esc (the first Esc only idles a tick, the second ends) and started
# again.
for attempt in 1 2 3 4; do
    e2e_keys Return
    e2e_wait_board game2
    read -r fx fy <<<"$(cells_of game2 F)"
    if [ "$fy" -eq 3 ] && [ "$fx" -ge 7 ] && [ "$fx" -le 23 ]; then in_path=1
    elif [ "$fx" -ge 16 ] && [ "$fx" -le 23 ] && [ "$fy" -le 13 ]; then in_path=1
    else in_path=0; fi
    [ "$in_path" -eq 0 ] && break
    echo "food at ($fx, $fy) lies on the path: game left with Esc"
    at="$(e2e_tick)"
    e2e_key_taken Escape
    e2e_key_taken Escape
    e2e_wait_trace "^clock-wait $((at + 1))\$" 1 "the tick after the first Esc"
    e2e_grant 1
    e2e_wait_menu menu-again
done
[ "$in_path" -eq 0 ] || fail "the food lay on the path in every game"

# The board: labyrinth 2's walls, the snake at (3..6, 3), one food on an empty cell.
diff <(board_ground game2) "$LABYRINTH_2" >/dev/null || fail "game2: the board is not labyrinth 2"
[ "$(cells_of game2 S | tr '\n' ' ')" = "3 3 4 3 5 3 6 3 " ] || fail "game2: the snake is not at (3..6, 3)"
[ "$(cells_of game2 F | wc -l)" -eq 1 ] || fail "game2: not exactly one food"
[ "$(cells_of game2 '?' | wc -l)" -eq 0 ] || fail "game2: a cell of an unknown colour"
echo "game 2: labyrinth 2, snake at (3..6, 3), food at ($fx, $fy)"
# The red outline one pixel around the light green field, and the red grid.
for point in "9 9" "411 9" "9 331" "411 331" "200 9" "9 170" "411 170" "200 331"; do
    [ "$(e2e_pixel game2 $point)" = "$RED" ] || fail "game2: the frame is not red at ($point)"
done
for point in "10 10" "410 10" "10 330" "410 330"; do
    [ "$(e2e_pixel game2 $point)" = "$LIGHT_GREEN" ] || fail "game2: the field's edge is not light green at ($point)"
done
# Grid lines between the cells: a vertical one at x 18, a horizontal one at y 18.
[ "$(e2e_pixel game2 18 300)" = "$RED" ] && [ "$(e2e_pixel game2 100 18)" = "$RED" ] ||
    fail "game2: no red grid line between the cells"
# The status panel: red labels, white boxes, grey bars with the values in white.
e2e_expect_text game2 430 20 "$RED" score
e2e_expect_text game2 430 63 "$RED" "hight score"
e2e_expect_text game2 430 108 "$RED" "speed level"
e2e_expect_text game2 443 41 "$WHITE" "0  "
e2e_expect_text game2 443 78 "$WHITE" "500"
e2e_expect_text game2 443 122 "$WHITE" "0  "
for point in "428 37" "471 37" "428 88" "428 79" "428 123"; do
    [ "$(e2e_pixel game2 $point)" = "$WHITE" ] || fail "game2: no white box edge at ($point)"
done
[ "$(e2e_pixel game2 431 39)" = "$GREY" ] && [ "$(e2e_pixel game2 468 88)" = "$GREY" ] ||
    fail "game2: the value bars are not dark grey"
e2e_expect_text game2 20 409 "$WHITE" '"Esc" - quit' 2

# Prints the snake's cells of screenshot $1, "column row" each, in the order
# of the board's rows and columns.
snake_of() { cells_of "$1" S | sort -k2,2n -k1,1n | tr '\n' ' '; }

# Right: the first move at once, then one cell a tick along row 3.
at="$(e2e_tick)"
e2e_key_taken Right
e2e_wait_trace "^clock-wait $((at + 1))\$" 1 "the first tick after Right"
e2e_shot game2-right
[ "$(snake_of game2-right)" = "4 3 5 3 6 3 7 3 " ] ||
    fail "game2-right: the first move right shows the snake at $(snake_of game2-right), expected (4..7, 3)"
e2e_ticks 12 "twelve ticks along row 3"
e2e_shot game2-row
[ "$(snake_of game2-row)" = "16 3 17 3 18 3 19 3 " ] ||
    fail "game2-row: twelve ticks on the snake stands at $(snake_of game2-row), expected (16..19, 3)"
diff <(board_ground game2-row) "$LABYRINTH_2" >/dev/null || fail "game2-row: the walls changed"

# Down, taken at the next tick: the snake runs down column 19 to row 13.
e2e_key_taken Down
e2e_ticks 1 "the turn down"
e2e_shot game2-turn
[ "$(snake_of game2-turn)" = "17 3 18 3 19 3 19 4 " ] ||
    fail "game2-turn: the turn shows the snake at $(snake_of game2-turn), expected (17..19, 3) and (19, 4)"
e2e_ticks 9 "nine ticks down column 19"
e2e_shot game2-down
[ "$(snake_of game2-down)" = "19 10 19 11 19 12 19 13 " ] ||
    fail "game2-down: the snake stands at $(snake_of game2-down), expected (19, 10..13)"
# The next tick runs it into the wall of row 14: "Game Over".
e2e_grant 1
expect_game_over game2-over
# Enter merges the table; the crash's tick then ends and the menu comes back.
at="$(e2e_tick)"
e2e_keys Return
e2e_wait_trace "^clock-wait $((at + 1))\$" 1 "the crash's tick after Enter"
e2e_grant 1
expected="500${CRLF}400${CRLF}300${CRLF}200${CRLF}100${CRLF}0${CRLF}${CRLF}${CRLF}${CRLF}${CRLF}${CRLF}"
expect_table "$expected"
echo "game 2: crashed into the wall below column 19, table merged with 0 as line 6"
cmp -s settings.dat <(printf '\002\000') || fail "a game changed settings.dat"

e2e_wait_menu menu-end
e2e_keys Up
e2e_end_key Return
e2e_wait_exit
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after Exit"
others="$(grep -vE '^(clock-wait [0-9]+|key [0-9]+ [0-9]+|look-away)$' "${E2E_OUT_DIR}/stderr.txt")"
[ -z "$others" ] || fail "stderr after Exit: $others"
echo "PASS"

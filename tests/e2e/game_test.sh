#!/bin/bash
# Whole games in a real window. First: Left at once runs the head into the
# body, "Game Over" waits for Enter, and the score 0 is merged into the shipped
# table as line 10, where the High score list shows it. Second, in labyrinth 2 at speed 0: the game screen (frame,
# field, walls, snake, food, status values), the snake steered right and down
# into a wall at 190 ms a step, and the table merged again. Exit ends with 0.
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
# in screenshot $1, then checks that it is all the screen shows.
expect_game_over() {
    e2e_shot_until "$1" 260 280 144 16 "$WHITE"
    sleep 0.2
    e2e_shot "$1"
    e2e_expect_text "$1" 260 280 "$WHITE" "Game Over" 2
    local colours
    colours="$(e2e_colours "$1" 0 0 640 480 | tr '\n' ' ')"
    [ "$colours" = "000000 FFFFFF " ] || fail "$1: the screen shows the colours $colours"
    [ "$(e2e_count "$1" 0 0 640 480 "$WHITE")" -eq "$(e2e_count "$1" 260 280 144 16 "$WHITE")" ] ||
        fail "$1: white outside the caption"
}

# Waits up to 5 s for "high sco.txt" to hold exactly the bytes $1.
expect_table() {
    for _ in $(seq 50); do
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
# Only Enter ends the wait: Esc and an arrow leave the caption and the table alone.
e2e_keys Escape Down
sleep 0.3
e2e_shot game1-still
e2e_expect_text game1-still 260 280 "$WHITE" "Game Over" 2
[ "$(cat "high sco.txt")" = "$shipped" ] || fail "the table changed before Enter"
e2e_keys Return
# The shipped table ends in 9 and 0: the new 0 goes in above the shipped one
# as line 10, which moves to line 11; all lines CR LF ended.
expected=""
for score in 90 72 63 54 45 36 27 18 9 0 0; do expected+="${score}${CRLF}"; done
expect_table "$expected"
echo "game 1: table merged, 0 as line 10"
[ ! -e temp.txt ] || fail "temp.txt left behind"
e2e_wait_menu menu-after1

# Game 2: labyrinth 2 at speed 0 (190 ms a step), a short table of our own.
printf '\002\000' >settings.dat
printf '500\r\n400\r\n300\r\n200\r\n100\r\n' >"high sco.txt"
# The run passes row 3 from column 7 to the turn (16 to 23) and that column
# from row 4 to 13; a food there would grow the snake, so such a game is left
# with Esc (the first Esc only idles, the second ends) and started again.
for attempt in 1 2 3 4; do
    e2e_keys Return
    e2e_wait_board game2
    read -r fx fy <<<"$(cells_of game2 F)"
    if [ "$fy" -eq 3 ] && [ "$fx" -ge 7 ] && [ "$fx" -le 23 ]; then in_path=1
    elif [ "$fx" -ge 16 ] && [ "$fx" -le 23 ] && [ "$fy" -le 13 ]; then in_path=1
    else in_path=0; fi
    [ "$in_path" -eq 0 ] && break
    echo "food at ($fx, $fy) lies on the path: game left with Esc"
    e2e_keys Escape Escape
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

# Right: the snake runs along row 3, one cell per 190 ms, the first move at once.
sent_ms="$(date +%s%3N)"
e2e_keys Right
sleep 0.8
before_ms="$(date +%s%3N)"
e2e_shot game2-row
after_ms="$(date +%s%3N)"
mapfile -t snake < <(cells_of game2-row S)
echo "game2-row: snake ${snake[*]} at $((before_ms - sent_ms))..$((after_ms - sent_ms)) ms"
[ "${#snake[@]}" -eq 4 ] || fail "game2-row: the snake has ${#snake[@]} cells"
read -r hx hy <<<"${snake[3]}"
[ "$hy" -eq 3 ] && [ "${snake[0]}" = "$((hx - 3)) 3" ] || fail "game2-row: the snake is not a run in row 3"
# Steps taken: one at once, then one each 190 ms (a step each way for key and shot latency).
low=$(((before_ms - sent_ms - 100) / 190)) high=$((2 + (after_ms - sent_ms) / 190))
[ $((hx - 6)) -ge "$low" ] && [ $((hx - 6)) -le "$high" ] ||
    fail "game2-row: $((hx - 6)) steps, expected $low to $high"
diff <(board_ground game2-row) "$LABYRINTH_2" >/dev/null || fail "game2-row: the walls changed"

# Down when the head is between columns 16 and 23 (2.6 s after Right):
# the snake runs down that column into the wall of row 14.
now_ms="$(date +%s%3N)"
sleep "$(awk -v ms="$((sent_ms + 2600 - now_ms))" 'BEGIN { print (ms > 0 ? ms : 0) / 1000 }')"
e2e_keys Down
sleep 0.6
e2e_shot game2-down
mapfile -t snake < <(cells_of game2-down S)
echo "game2-down: snake ${snake[*]}"
[ "${#snake[@]}" -eq 4 ] || fail "game2-down: the snake has ${#snake[@]} cells"
read -r hx hy <<<"$(printf '%s\n' "${snake[@]}" | sort -k1,1n -k2,2n | tail -n 1)"
[ "$hx" -ge 16 ] && [ "$hx" -le 23 ] && [ "$hy" -ge 4 ] && [ "$hy" -le 13 ] ||
    fail "game2-down: the head at ($hx, $hy) did not turn down between columns 16 and 23"
for cell in "${snake[@]}"; do
    read -r x y <<<"$cell"
    [ "$x" -eq "$hx" ] || { [ "$y" -eq 3 ] && [ "$x" -lt "$hx" ]; } || fail "game2-down: a snake cell at ($cell)"
done
expect_game_over game2-over
e2e_keys Return
expected="500${CRLF}400${CRLF}300${CRLF}200${CRLF}100${CRLF}0${CRLF}${CRLF}${CRLF}${CRLF}${CRLF}${CRLF}"
expect_table "$expected"
echo "game 2: crashed into the wall below column $hx, table merged with 0 as line 6"
cmp -s settings.dat <(printf '\002\000') || fail "a game changed settings.dat"

e2e_wait_menu menu-end
e2e_keys Up
e2e_end_key Return
e2e_wait_exit
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after Exit"
[ ! -s "${E2E_OUT_DIR}/stderr.txt" ] || fail "stderr after Exit: $(cat "${E2E_OUT_DIR}/stderr.txt")"
echo "PASS"

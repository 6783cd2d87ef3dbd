#!/bin/bash
# The main menu in a real window: "Start Game" highlighted in red and the other
# items in green at their places, Down moving the highlight, Exit ending the
# program with status 0.
E2E_NAME=menu
source "$(dirname "$0")/lib.sh"

RED=AA0000
GREEN=00AA00
# Item i's text origin is (30, 20 + 70 i); its glyphs lie right of it and from
# a few pixels above it (the dot of a sans-serif "i") to 50 below.
item_y() { echo $((15 + 70 * $1)); }

# Prints "red green" counts for menu item $2 in screenshot $1.
item_colours() {
    local y
    y="$(item_y "$2")"
    echo "$(e2e_count "$1" 30 "$y" 560 65 "$RED") $(e2e_count "$1" 30 "$y" 560 65 "$GREEN")"
}

expect_item() {
    local shot="$1" item="$2" want="$3" red green
    read -r red green <<<"$(item_colours "$shot" "$item")"
    echo "$shot item $item: red $red green $green"
    if [ "$want" = red ]; then
        [ "$red" -gt 300 ] && [ "$green" -eq 0 ] || fail "$shot: item $item is not red"
    else
        [ "$green" -gt 300 ] && [ "$red" -eq 0 ] || fail "$shot: item $item is not green"
    fi
}

e2e_fresh_dir
e2e_start_xvfb
e2e_start_snake
e2e_find_window
[ "$PIC_SCALE" -eq 2 ] || fail "picture scale $PIC_SCALE on a 1280x1024 desktop, expected 2"

# The first menu: item 0 red, items 1 to 4 green, nothing left of the text origin.
e2e_shot_until menu-start 30 "$(item_y 0)" 560 65 "$RED"
expect_item menu-start 0 red
for i in 1 2 3 4; do expect_item menu-start "$i" green; done
[ "$(e2e_count menu-start 0 0 30 480 "$RED")" -eq 0 ] || fail "red left of the menu"
[ "$(e2e_count menu-start 0 0 30 480 "$GREEN")" -eq 0 ] || fail "green left of the menu"
[ "$(e2e_count menu-start 0 370 640 110 "$GREEN")" -eq 0 ] || fail "something below Exit"

# Down: the highlight moves to Settings.
e2e_keys Down
e2e_shot_until menu-settings 30 "$(item_y 1)" 560 65 "$RED"
expect_item menu-settings 0 green
expect_item menu-settings 1 red
for i in 2 3 4; do expect_item menu-settings "$i" green; done

# Down three times to Exit, then Enter ends the program with status 0.
e2e_keys Down Down Down
e2e_shot_until menu-exit 30 "$(item_y 4)" 560 65 "$RED"
expect_item menu-exit 4 red
expect_item menu-exit 1 green
e2e_end_key Return
e2e_wait_exit
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after Exit"
[ ! -s "${E2E_OUT_DIR}/stderr.txt" ] || fail "stderr after Exit: $(cat "${E2E_OUT_DIR}/stderr.txt")"
echo "PASS"

#!/bin/bash
# The settings screen and the high-score list in a real window: the stored
# values in magenta, a speed and the last labyrinth typed and saved with Esc
# as exactly two bytes, the main menu back; the ten ranks and table lines of
# the list, Esc back, Exit 0.
E2E_NAME=settings
source "$(dirname "$0")/lib.sh"

RED=AA0000
MAGENTA=AA00AA
WHITE=FFFFFF
# Menu item i's text origin is (30, 20 + 70 i); its glyphs reach 50 below.
item_y() { echo $((15 + 70 * $1)); }
# The bytes of file $1 in hexadecimal, e.g. "0105".
hex_bytes() { od -An -v -tx1 "$1" | tr -d ' \n'; }
# The labyrinth count, from the game's rule header.
labyrinths="$(sed -n 's/^constexpr int kLabyrinths = \([0-9]\);$/\1/p' \
    "$(dirname "$0")/../../src/game/rules.h")"
[ -n "$labyrinths" ] || fail "no labyrinth count in src/game/rules.h"

e2e_fresh_dir
e2e_start_xvfb
e2e_start_snake
e2e_find_window
e2e_shot_until menu 30 "$(item_y 0)" 560 65 "$RED"

# Settings: the stored labyrinth 1 and speed 5 in magenta beside the items.
[ "$(hex_bytes settings.dat)" = 0105 ] || fail "the shipped settings.dat is not 01 05"
e2e_keys Down Return
e2e_shot_until settings 118 18 32 12 "$MAGENTA"
e2e_expect_text settings 120 20 "$MAGENTA" 1
e2e_expect_text settings 120 90 "$MAGENTA" 5
# The settings menu: "Labirint" highlighted in red, nothing below the two items.
[ "$(e2e_count settings 30 "$(item_y 0)" 560 65 "$RED")" -gt 300 ] || fail "Labirint is not red"
[ "$(e2e_count settings 0 160 640 320 "$RED")" -eq 0 ] || fail "red below the settings items"

# Speed chosen: the menu erases it and writes "Speed" small in red at (30, 90).
e2e_keys Down Return
e2e_shot_until speed-chosen 30 90 40 8 "$RED"
e2e_expect_text speed-chosen 30 90 "$RED" Speed
# A key that is no digit changes nothing; "7" replaces the 5.
e2e_keys a Left 7
e2e_wait_start
while e2e_waiting; do
    e2e_shot speed-7
    [ "$(e2e_text speed-7 120 90 1 "$MAGENTA")" = 7 ] && break
    sleep 0.1
done
e2e_expect_text speed-7 120 90 "$MAGENTA" 7
# The blanking bar left nothing else magenta in its place; the labyrinth stays.
[ "$(e2e_count speed-7 118 88 33 33 "$MAGENTA")" -eq "$(e2e_count speed-7 120 90 8 8 "$MAGENTA")" ] ||
    fail "magenta left around the new speed"
e2e_expect_text speed-7 120 20 "$MAGENTA" 1
cmp -s settings.dat <(printf '\001\005') || fail "settings.dat changed before Esc"

# A key back to the menu, Labirint chosen: "0" and the digit after the last
# labyrinth change nothing; the last labyrinth's digit replaces the 1.
e2e_keys x Return
e2e_shot_until labyrinth-chosen 30 20 40 8 "$RED"
e2e_expect_text labyrinth-chosen 30 20 "$RED" Labirint
past=$((labyrinths + 1))
[ "$past" -le 9 ] || past="colon"
e2e_keys 0 "$past" "$labyrinths"
e2e_wait_start
while e2e_waiting; do
    e2e_shot labyrinth-last
    [ "$(e2e_text labyrinth-last 120 20 1 "$MAGENTA")" = "$labyrinths" ] && break
    sleep 0.1
done
e2e_expect_text labyrinth-last 120 20 "$MAGENTA" "$labyrinths"
e2e_expect_text labyrinth-last 120 90 "$MAGENTA" 7

# Esc saves exactly the two bytes and the main menu comes back.
saved="0${labyrinths}07"
e2e_keys Escape
e2e_wait_start
while e2e_waiting; do
    [ "$(hex_bytes settings.dat)" = "$saved" ] && break
    sleep 0.1
done
echo "settings.dat: $(hex_bytes settings.dat)"
[ "$(hex_bytes settings.dat)" = "$saved" ] ||
    fail "settings.dat holds $(hex_bytes settings.dat), expected $saved"
e2e_shot_until menu-again 30 "$(item_y 0)" 560 65 "$RED"
[ "$(e2e_count menu-again 30 "$(item_y 1)" 560 65 "$RED")" -eq 0 ] || fail "Settings still red after Esc"
[ "$(e2e_count menu-again 110 0 60 140 "$MAGENTA")" -eq 0 ] || fail "settings values left on the menu"

# High score: ranks 1 to 10 at (20, 15 i + 20) and the shipped lines at x 50.
e2e_keys Down Down Return
e2e_shot_until scores 20 35 8 8 "$WHITE"
mapfile -t lines < <(tr -d '\r' <"high sco.txt")
[ "${#lines[@]}" -eq 10 ] || fail "the shipped table has ${#lines[@]} lines"
for i in $(seq 10); do
    y=$((15 * i + 20))
    e2e_expect_text scores 20 "$y" "$WHITE" "$(printf '%-3s' "$i")"
    e2e_expect_text scores 50 "$y" "$WHITE" "$(printf '%-5s' "${lines[i - 1]}")"
done
# Nothing else on the list: white on black only, nothing below rank 10.
colours="$(e2e_colours scores 0 0 640 480 | tr '\n' ' ')"
[ "$colours" = "000000 FFFFFF " ] || fail "the list shows the colours $colours"
[ "$(e2e_count scores 0 190 640 290 "$WHITE")" -eq 0 ] || fail "white below rank 10"

# An arrow does not leave the list; Esc does, and Exit ends with status 0.
# Had Up left the list, Esc would end the program at the menu.
e2e_keys Up Escape
e2e_shot_until menu-last 30 "$(item_y 0)" 560 65 "$RED"
[ "$(e2e_count menu-last 0 0 640 480 "$WHITE")" -eq 0 ] || fail "the list left on the menu"
e2e_keys Up
e2e_end_key Return
e2e_wait_exit
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after Exit"
[ ! -s "${E2E_OUT_DIR}/stderr.txt" ] || fail "stderr after Exit: $(cat "${E2E_OUT_DIR}/stderr.txt")"
echo "PASS"

#!/bin/bash
# A game pauses when its window loses the focus or is minimised, as after
# "p": the snake stays where it was, through the focus coming back, until a
# direction key, which it then follows. On the menu a lost focus changes
# nothing: the menu reads its keys and the game then starts moving at once.
# Full screen and back (F11) is no looking away: the snake keeps moving.
# Usage: look_away_test.sh [evilwm|xfwm4], the window manager (evilwm unless
# named).
wm="${1:-evilwm}"
E2E_NAME="look_away_${wm}"
source "$(dirname "$0")/lib.sh"

# Prints the snake's cells (column row, 1-based) of screenshot $1's board.
snake_cells() {
    e2e_board "$1" | awk '{ for (x = 1; x <= 50; ++x) if (substr($0, x, 1) == "S") print x, NR }' | tr '\n' ' '
}

# Two screenshots 0.6 s apart (three ticks at the shipped speed) must show the
# snake in the same cells; prints them.
expect_still() {
    local what="$1" a b
    e2e_shot "$what-a"
    a="$(snake_cells "$what-a")"
    sleep 0.6
    e2e_shot "$what-b"
    b="$(snake_cells "$what-b")"
    echo "$what: snake $a then $b"
    [ -n "$a" ] || fail "$what: no snake on the board"
    [ "$a" = "$b" ] || fail "$what: the snake moved from $a to $b"
    STILL="$a"
}

# Screenshots until the snake stands elsewhere than $2, for at most 5 s.
expect_moves() {
    local what="$1" from="$2" now=""
    for _ in $(seq 50); do
        e2e_shot "$what"
        now="$(snake_cells "$what")"
        [ "$now" != "$from" ] && echo "$what: snake $now" && MOVED="$now" && return 0
        sleep 0.1
    done
    fail "$what: the snake stayed at $from"
}

# The largest column (1) or row (2) among cells "x y x y ...".
largest() {
    tr ' ' '\n' <<<"$2" | awk -v k="$1" 'NF { if ((++i - k) % 2 == 0 && $1 > m) m = $1 } END { print m + 0 }'
}

# Focus goes to another window and comes back to the game's.
look_elsewhere() {
    xdotool windowfocus --sync "$OTHER"
    sleep 0.3
}
look_back() {
    xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowfocus --sync "$WID"
}

e2e_fresh_dir
# Labyrinth 1 at speed 0: a tick of 190 ms leaves time between the steps.
printf '\001\000' >settings.dat
e2e_start_xvfb
e2e_start_wm "$wm"
xmessage -geometry 200x50+1000+900 "elsewhere" &
OTHER_PID=$!
trap 'kill "$OTHER_PID" 2>/dev/null; e2e_cleanup' EXIT
OTHER=""
for _ in $(seq 250); do
    OTHER="$(xdotool search --onlyvisible --name '^xmessage$' 2>/dev/null | head -n 1)"
    [ -n "$OTHER" ] && break
    sleep 0.02
done
[ -n "$OTHER" ] || fail "no other window to look at"

e2e_start_snake
e2e_find_window
look_back
e2e_wait_menu menu

# 1. On the menu: the focus leaves and comes back; Enter starts a game that
# moves with Right at once.
look_elsewhere
look_back
e2e_keys Return
e2e_wait_board start
e2e_keys Right
e2e_shot start-right
expect_moves moving "$(snake_cells start)"

# 2. The focus leaves during the game: it pauses, and stays paused when the
# focus comes back; Down then turns the snake downwards.
look_elsewhere
expect_still unfocused
paused="$STILL"
look_back
expect_still refocused
[ "$STILL" = "$paused" ] || fail "refocused: the snake moved from $paused to $STILL"
e2e_keys Down
expect_moves after-down "$paused"
[ "$(largest 2 "$MOVED")" -gt "$(largest 2 "$paused")" ] || fail "after-down: the snake did not turn down"

# 3. Minimised during the game (on its way down to a wall): paused; shown
# again, still paused until Right. Where the window manager does not iconify
# (evilwm), the window is unmapped as an iconifying window manager unmaps it.
# Each step's time after the minimise is printed, for a failure's report.
down_ms="$(date +%s%3N)"
steps=""
stamp() { steps+=" $1 +$(($(date +%s%3N) - down_ms)) ms"; }
xdotool windowminimize "$WID"
stamp minimise
# xfwm4 iconifies in its own time: its state says Iconic before it has
# unmapped the window, and an unmap of ours in between would be taken for the
# window's withdrawal. Wait until the window is iconic and unmapped.
iconified() {
    xprop -id "$WID" WM_STATE | grep -q Iconic &&
        xwininfo -id "$WID" | grep -q 'Map State: IsUnMapped'
}
if [ "$wm" = xfwm4 ]; then
    for _ in $(seq 50); do
        iconified && break
        sleep 0.1
    done
    iconified || fail "xfwm4 did not iconify the window"
    stamp iconic
fi
xdotool windowunmap --sync "$WID"
stamp unmapped
sleep 0.6
xdotool windowmap --sync "$WID"
stamp mapped
look_back
stamp focused
# The window mapped again is drawn anew from the paused game's picture: wait
# for the board to show before it is looked at. (Where it is and whether it is
# shown and active, for a failure's report.)
echo "restored:$steps; $(xwininfo -id "$WID" | awk '/Map State:/ { print $3 }') at $(e2e_window_geometry)," \
    "active window $(xdotool getactivewindow 2>/dev/null)"
e2e_wait_board restored-board
expect_still restored
minimised="$STILL"
e2e_keys Right
expect_moves after-right "$minimised"
[ "$(largest 1 "$MOVED")" -gt "$(largest 1 "$minimised")" ] || fail "after-right: the snake did not turn right"

# 4. F11 during the game, on its way right to a wall: the snake moves on in
# full screen (the screen's 1280x960 at scale 2, below a bar 32 high) and in
# the window again.
read -r wx wy ww wh <<<"$(e2e_window_geometry)"
e2e_keys F11
e2e_wait_geometry "0 0 1280 1024"
e2e_find_window
expect_moves full-screen "$MOVED"
expect_moves full-screen-on "$MOVED"
e2e_keys F11
e2e_wait_geometry "$wx $wy $ww $wh"
e2e_find_window
expect_moves windowed "$MOVED"

e2e_end_key Escape
e2e_wait_menu end-menu

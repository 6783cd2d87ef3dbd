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

# The held clock is the test's: a game tick passes only when granted, so the
# verdicts below are about what the player sees after each tick, never about
# how fast the machine is.
e2e_hold_clock

# Screenshot $1 shows the snake in cells $2 (as snake_cells prints them).
expect_cells() {
    local now
    e2e_shot "$1"
    now="$(snake_cells "$1")"
    echo "$1: snake $now"
    [ -n "$now" ] || fail "$1: no snake on the board"
    [ "$now" = "$2" ] || fail "$1: the snake stands at $now, expected it still at $2 (a look away must pause the game as \"p\" does: src/platform/keyboard.cpp, src/game/game_loop.cpp)"
}

# Screenshot $1 shows the snake elsewhere than $2; sets MOVED.
expect_moved() {
    e2e_shot "$1"
    MOVED="$(snake_cells "$1")"
    echo "$1: snake $MOVED"
    [ -n "$MOVED" ] || fail "$1: no snake on the board"
    [ "$MOVED" != "$2" ] || fail "$1: the snake did not move from $2 in a tick"
}

# The paused game is asleep until a key: a key the game ignores ("x") wakes
# it for one tick, in which the snake must not move, and the game then goes
# back to its pause; a game that did not pause comes to that tick by itself,
# the snake moved. $1 names the screenshot, $2 the cells the snake holds, $3
# the tick at which the game waits next.
expect_paused() {
    e2e_key_taken x "$1: the sentinel key"
    e2e_wait_trace "^clock-wait $3\$" 1 "$1: the tick after the sentinel key"
    expect_cells "$1" "$2"
    e2e_grant 1
}

# The largest column (1) or row (2) among cells "x y x y ...".
largest() {
    tr ' ' '\n' <<<"$2" | awk -v k="$1" 'NF { if ((++i - k) % 2 == 0 && $1 > m) m = $1 } END { print m + 0 }'
}

# Focus goes to another window and comes back to the game's.
look_elsewhere() {
    xdotool windowfocus --sync "$OTHER"
}
look_back() {
    xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowfocus --sync "$WID"
}

e2e_fresh_dir
# Labyrinth 1, a record without walls: the snake wraps round the board for as
# long as the test likes.
head -c 200 /dev/zero >labirint.dat
printf '\001\000' >settings.dat
e2e_start_xvfb
e2e_start_wm "$wm"
xmessage -geometry 200x50+1000+900 "elsewhere" &
OTHER_PID=$!
trap 'kill "$OTHER_PID" 2>/dev/null; e2e_cleanup' EXIT
OTHER=""
e2e_wait_start
while e2e_waiting; do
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
# moves with Right at once, tick after tick.
seen="$(e2e_trace_count '^look-away$')"
look_elsewhere
e2e_wait_look_away $((seen + 1))
look_back
e2e_keys Return
e2e_wait_board start
e2e_key_taken Right
e2e_wait_trace '^clock-wait 1$' 1 "the game's first tick after Right"
expect_moved start-right "$(snake_cells start)"
e2e_ticks 1 "moving"
expect_moved moving "$MOVED"

# 2. The focus leaves during the game: it pauses after the tick under way,
# and stays paused when the focus comes back; Down then turns the snake
# downwards.
seen="$(e2e_trace_count '^look-away$')"
look_elsewhere
e2e_wait_look_away $((seen + 1))
next=$(($(e2e_tick) + 1))
e2e_grant 1
expect_paused unfocused "$MOVED" "$next"
look_back
expect_paused refocused "$MOVED" $((next + 1))
paused="$MOVED"
e2e_key_taken Down
e2e_ticks 1 "after Down"
expect_moved after-down "$paused"
[ "$(largest 2 "$MOVED")" -gt "$(largest 2 "$paused")" ] || fail "after-down: the snake did not turn down"

# 3. Minimised during the game: paused; shown again, still paused until
# Right. Where the window manager does not iconify (evilwm), the window is
# unmapped as an iconifying window manager unmaps it.
seen="$(e2e_trace_count '^look-away$')"
xdotool windowminimize "$WID"
# xfwm4 iconifies in its own time: its state says Iconic before it has
# unmapped the window, and an unmap of ours in between would be taken for the
# window's withdrawal. Wait until the window is iconic and unmapped.
iconified() {
    xprop -id "$WID" WM_STATE | grep -q Iconic &&
        xwininfo -id "$WID" | grep -q 'Map State: IsUnMapped'
}
if [ "$wm" = xfwm4 ]; then
    e2e_wait_start
    while e2e_waiting && ! iconified; do
        sleep 0.1
    done
    iconified || fail "xfwm4 did not iconify the window"
fi
xdotool windowunmap --sync "$WID"
e2e_wait_look_away $((seen + 1))
next=$(($(e2e_tick) + 1))
e2e_grant 1
minimised="$MOVED"
xdotool windowmap --sync "$WID"
look_back
# The window mapped again is drawn anew from the paused game's picture.
e2e_wait_board restored-board
expect_paused restored "$minimised" "$next"
e2e_key_taken Right
e2e_ticks 1 "after Right"
expect_moved after-right "$minimised"
[ "$(largest 1 "$MOVED")" -gt "$(largest 1 "$minimised")" ] || fail "after-right: the snake did not turn right"

# 4. F11 during the game: the snake moves on in full screen (the screen's
# 1280x960 at scale 2, below a bar 32 high) and in the window again.
read -r wx wy ww wh <<<"$(e2e_window_geometry)"
e2e_keys F11
e2e_wait_geometry "0 0 1280 1024"
e2e_find_window
e2e_ticks 1 "full screen"
expect_moved full-screen "$MOVED"
e2e_ticks 1 "full screen, on"
expect_moved full-screen-on "$MOVED"
e2e_keys F11
e2e_wait_geometry "$wx $wy $ww $wh"
e2e_find_window
e2e_ticks 1 "windowed"
expect_moved windowed "$MOVED"

e2e_end_key Escape
e2e_wait_menu end-menu

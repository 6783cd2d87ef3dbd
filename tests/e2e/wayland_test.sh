#!/bin/bash
# The window as a native Wayland window, under sway's headless backend with
# its output at desktop scale $1 (1, 1.5 or 2): the app id names the desktop
# entry; the window floats at the largest whole-number scale that fits, in the
# output's own pixels; the menu and then a game's board show with every grid
# line, typed with wtype; a held key repeats during the hold; F11 fills the
# output (largest 4:3 area, black bars) and F11 again gives the window back.
# Screenshots with grim, in the output's pixels. Usage: wayland_test.sh SCALE
scale="$1"
E2E_NAME="wayland_${scale}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
source "$here/scaling_lib.sh"
source "$here/sway_lib.sh"

e2e_fresh_dir
# The output: 1280 x 1024 pixels, scaled; windows of the game float, so that
# they keep the size they ask for.
sw=1280
sh=1024
sway_start "$sw" "$sh" "$scale"

# Types F11 and waits until the window's state matches $1. wtype makes a
# keyboard for each run and drops it after, and a key typed while the
# compositor still sets that keyboard up may be lost: F11 is typed once more
# when the state did not change within 5 s, and the state is then waited for
# up to the hang limit.
press_f11_until() {
    wtype -k F11
    for _ in $(seq 50); do
        [[ "$(window_state)" =~ $1 ]] && return 0
        sleep 0.1
    done
    echo "F11 typed again: the window is still '$(window_state)'"
    wtype -k F11
    wait_state "$1"
}

# Takes screenshot $1 of the output with grim.
grim_shot() { grim "${E2E_OUT_DIR}/$1.png"; }

# The test build on the held clock: its trace says which keys it took in, and
# a game's ticks pass only when granted.
e2e_hold_clock
"$SNAKE_BIN" </dev/null 2>"${E2E_OUT_DIR}/stderr.txt" &
SNAKE_PID=$!
wait_state '^wriggle '
read -r app x y w h _ <<<"$(window_state)"
echo "window: app id $app at $x,$y size ${w}x${h} points, output scale $scale"
# In output pixels: the window is a whole multiple of the picture.
to_px() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s + 0.5 }'; }
pw="$(to_px "$w")"
ph="$(to_px "$h")"
px="$(to_px "$x")"
py="$(to_px "$y")"
# The window is a whole multiple of the picture in points and, at a whole
# desktop scale, in the output's pixels: the largest that fits.
k=$((w / 640))
[ "$w" -eq $((640 * k)) ] && [ "$h" -eq $((480 * k)) ] && [ "$k" -ge 1 ] ||
    fail "window ${w}x${h} points, not a whole multiple of 640x480"
# At a fractional scale the compositor resamples the window (SDL 2.26 draws
# it at the next whole scale), which blurs the frame's edges a little more.
[[ "$scale" =~ ^[0-9]+$ ]] || PLACE_TOLERANCE=4
if [[ "$scale" =~ ^[0-9]+$ ]]; then
    k=$((pw / 640))
    [ "$pw" -eq $((640 * k)) ] && [ "$ph" -eq $((480 * k)) ] ||
        fail "window ${pw}x${ph} output pixels, not a whole multiple of 640x480"
    fits=$((sw / 640 < sh / 480 ? sw / 640 : sh / 480))
    [ "$k" -eq "$fits" ] || fail "window at scale $k in pixels, expected $fits"
fi

# The menu: "Start Game" highlighted red at the top of the picture.
e2e_wait_start
while e2e_waiting; do
    grim_shot menu
    red="$(e2e_extent menu AA0000)"
    [ -n "$red" ] && break
    sleep 0.1
done
echo "menu: red 'Start Game' at $red, the picture at ${px},${py} ${pw}x${ph}"
read -r rw rh rx ry <<<"$(tr 'x+' '  ' <<<"$red")"
[ "$rx" -ge "$px" ] && [ "$ry" -ge "$py" ] && [ $((ry + rh)) -le $((py + ph * 85 / 480)) ] &&
    [ $((rx + rw)) -le $((px + pw)) ] || fail "menu: 'Start Game' at $red, outside the picture's top"

same_pixels() { [ "$(compare -metric AE "${E2E_OUT_DIR}/$1.png" "${E2E_OUT_DIR}/$2.png" null: 2>&1)" = 0 ]; }

# A held key repeats while it is held, as on X: the program makes the repeats
# at its pumps, so they must reach the game during the hold (sway's keyboards
# repeat 7 times a second here, after 300 ms), not only when the key comes
# up. During a 6 s hold the game's trace must show the press and two repeats
# taken in while wtype still holds the key. Then Up, a key at a time, until
# "Start Game" is highlighted again.
down_lines() { e2e_trace_count '^key 0 80$'; }
hold_down() {
    local before hold
    before="$(down_lines)"
    wtype -P Down -s 6000 -p Down &
    hold=$!
    held=0
    while kill -0 "$hold" 2>/dev/null; do
        held=$(($(down_lines) - before))
        [ "$held" -ge 3 ] && break
        sleep 0.05
    done
    wait "$hold"
    echo "held Down: $held of its keys taken in during the hold, $(($(down_lines) - before)) in all"
}
hold_down
[ "$(down_lines)" -gt 0 ] || hold_down
[ "$held" -ge 3 ] || fail "a held Down did not repeat during the hold: $held keys taken in while it was held (src/platform/sdl/display_wait.cpp wakes for SDL's repeats)"
for _ in $(seq 5); do
    grim_shot menu_again
    [ "$(e2e_extent menu_again AA0000)" = "$red" ] && break
    ups="$(e2e_trace_count '^key 0 72$')"
    wtype -k Up
    e2e_wait_trace '^key 0 72$' $((ups + 1)) "Up back to Start Game"
done
[ "$(e2e_extent menu_again AA0000)" = "$red" ] || fail "'Start Game' is not highlighted again (menu_again.png)"

# A game, its board in the window, then in full screen and back.
wtype -k Return
shot_board_at window grim_shot "$px $py $pw $ph"
press_f11_until ' 1$'
full="$(expected_picture "$sw" "$sh")"
shot_board_and_bars full grim_shot "$full" "$sw" "$sh"
press_f11_until ' 0$'
shot_board_at back grim_shot "$px $py $pw $ph"

# The snake moves for six ticks, shown a changed rectangle at a time; paused,
# the window holds exactly the pixels that a present of the whole window
# (full screen and back) shows.
at="$(e2e_tick)"
wtype -k Right
e2e_wait_trace "^clock-wait $((at + 1))\$" 1 "the first tick after Right"
e2e_ticks 5 "five ticks to the right"
pauses="$(e2e_trace_count '^key 112 [0-9]+$')"
wtype -k p
e2e_wait_trace '^key 112 [0-9]+$' $((pauses + 1)) "the pause key"
e2e_grant 1
# The paused game shows no new frame: the compositor has shown its last one
# once two shots in a row agree.
grim_shot moved
e2e_wait_start
while e2e_waiting; do
    cp "${E2E_OUT_DIR}/moved.png" "${E2E_OUT_DIR}/moved-before.png"
    grim_shot moved
    same_pixels moved-before moved && break
done
same_pixels back moved && fail "the snake did not move (moved.png as back.png)"
press_f11_until ' 1$'
press_f11_until ' 0$'
e2e_wait_start
while e2e_waiting; do
    grim_shot redrawn
    same_pixels moved redrawn && break
    sleep 0.1
done
same_pixels moved redrawn || fail "the window's pixels differ from the whole present's (moved.png, redrawn.png)"
kill -0 "$SNAKE_PID" 2>/dev/null || fail "the game ended"
said="$(grep -vE '^(clock-wait [0-9]+|key [0-9]+ [0-9]+|look-away)$' "${E2E_OUT_DIR}/stderr.txt")"
[ -z "$said" ] || fail "stderr says $said"
echo "PASS: scale $scale: native window ${pw}x${ph} pixels, full screen at $full"

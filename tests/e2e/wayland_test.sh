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
# when the state did not change within 5 s.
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
for _ in $(seq 50); do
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
# at its pumps, so the highlight must move on and on during the hold (sway's
# keyboards repeat 7 times a second here, after 300 ms), not only at the
# pumps of SDL's housekeeping once a second and when the key comes up. The
# window is shot (uncompressed, for speed) as often as grim can during a
# 3 s hold, and the quarter seconds in which the picture changed are counted:
# a repeat at every pump leaves a change in nearly all 12, the housekeeping
# alone in 5 at most. A run whose key wtype lost (nothing changed at all) is
# typed once more. Then Up until "Start Game" is highlighted again.
hold_down() {
    wtype -P Down -s 3000 -p Down &
    local hold=$! t0 now last="" sum shots=0
    declare -A changed=()
    t0="$(date +%s%3N)"
    while kill -0 "$hold" 2>/dev/null; do
        grim -t ppm -g "${x},${y} ${w}x${h}" "${E2E_OUT_DIR}/held.ppm"
        now="$(date +%s%3N)"
        sum="$(md5sum <"${E2E_OUT_DIR}/held.ppm")"
        [ -n "$last" ] && [ "$sum" != "$last" ] && changed[$(((now - t0) / 250))]=1
        last="$sum"
        shots=$((shots + 1))
    done
    wait "$hold"
    quarters=${#changed[@]}
    echo "held Down: the picture changed in $quarters quarter seconds of the hold ($shots shots)"
}
hold_down
[ "$quarters" -gt 0 ] || hold_down
[ "$quarters" -ge 6 ] || fail "a held Down did not repeat during the hold"
for _ in $(seq 6); do
    grim_shot menu_again
    [ "$(e2e_extent menu_again AA0000)" = "$red" ] && break
    wtype -k Up
    sleep 0.2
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

# The snake moves for a while, shown a changed rectangle at a time; paused,
# the window holds exactly the pixels that a present of the whole window
# (full screen and back) shows.
wtype -k Right
sleep 1.5
wtype -k p
sleep 0.5
grim_shot moved
same_pixels back moved && fail "the snake did not move (moved.png as back.png)"
press_f11_until ' 1$'
press_f11_until ' 0$'
sleep 0.5
grim_shot redrawn
same_pixels moved redrawn || fail "the window's pixels differ from the whole present's (moved.png, redrawn.png)"
kill -0 "$SNAKE_PID" 2>/dev/null || fail "the game ended"
[ ! -s "${E2E_OUT_DIR}/stderr.txt" ] || fail "stderr says $(cat "${E2E_OUT_DIR}/stderr.txt")"
echo "PASS: scale $scale: native window ${pw}x${ph} pixels, full screen at $full"

#!/bin/bash
# The window on a screen of a given size, with or without a window manager:
# usage window_scaling_test.sh WxH nowm|evilwm|xfwm4. The window opens at the
# largest whole-number scale that fits; F11 shows the largest 4:3 area of the
# screen, centred between black bars, with every grid line of the board
# visible, each time it is pressed; F12 switches to whole-number scales and
# back. Under a desktop's manager (xfwm4) the maximised window shows the
# largest 4:3 area of itself the same way, and F11 from there gives the full
# screen and then the maximised window back. Neither key reaches the game: the
# snake still waits for its first key, and Right then starts it.
screen="$1"
wm="$2"
E2E_NAME="window_scaling_${screen}_${wm}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
source "$here/scaling_lib.sh"

sw="${screen%x*}"
sh="${screen#*x}"
E2E_SCREEN="$screen"
e2e_fresh_dir
e2e_start_xvfb
[ "$wm" = nowm ] || e2e_start_wm "$wm"

e2e_start_snake
e2e_find_window
read -r wx wy ww wh <<<"$(e2e_window_geometry)"
scale=$((sw / 640 < sh / 480 ? sw / 640 : sh / 480))
[ "$ww" -eq $((640 * scale)) ] && [ "$wh" -eq $((480 * scale)) ] ||
    fail "window ${ww}x${wh}, expected the scale $scale of the picture"
e2e_wait_menu menu
e2e_keys Return
e2e_wait_board window
shot_board_at window e2e_shot "$PIC_X $PIC_Y $((640 * scale)) $((480 * scale))"
start_board="$(e2e_board window)"

# Full screen at the picture's rectangle $2: the window covers the screen, the
# board lies there and the bars are black.
expect_full_screen() {
    local shot="$1"
    e2e_wait_geometry "0 0 $sw $sh"
    shot_board_and_bars "$shot" e2e_shot "$2" "$sw" "$sh"
}

smooth="$(expected_picture "$sw" "$sh")"
whole="$(expected_picture "$sw" "$sh" whole)"
e2e_keys F11
expect_full_screen full-1 "$smooth"
e2e_keys F12
expect_full_screen full-whole "$whole"
e2e_keys F12
expect_full_screen full-smooth "$smooth"
e2e_keys F11
e2e_wait_geometry "$wx $wy $ww $wh"
e2e_keys F11
expect_full_screen full-2 "$smooth"
e2e_keys F11
e2e_wait_geometry "$wx $wy $ww $wh"

# Maximised by the window manager: the picture fills the window's largest 4:3
# area, or its whole-number one after F12; F11 and F11 again come back to it.
# (evilwm maximises both ways into its full screen, which F11 again leaves for
# the window's first place.)
if [ "$wm" = xfwm4 ]; then
    # The maximised place: larger than the window, and the same in two
    # readings 0.1 s apart.
    wmctrl -i -r "$WID" -b add,maximized_vert,maximized_horz
    place=""
    e2e_wait_start
    while e2e_waiting; do
        sleep 0.1
        last="$place"
        place="$(e2e_window_geometry)"
        read -r mx my mw mh <<<"$place"
        [ "$mw" -gt "$ww" ] && [ "$mh" -gt "$wh" ] && [ "$place" = "$last" ] && break
    done
    [ "$mw" -gt "$ww" ] && [ "$mh" -gt "$wh" ] || fail "maximised: the window stays ${mw}x${mh}"
    # The picture rectangle of the maximised window (with $1 "whole", its
    # whole-number one) in screen coordinates.
    maximised_at() {
        local x y w h
        read -r x y w h <<<"$(expected_picture "$mw" "$mh" "${1:-}")"
        echo "$((mx + x)) $((my + y)) $w $h"
    }
    # The board at rectangle $2 in the window; the bars inside it are black.
    expect_maximised() {
        local shot="$1" x y w h
        shot_board_at "$shot" e2e_shot "$2"
        read -r x y w h <<<"$2"
        convert "${E2E_OUT_DIR}/${shot}.png" -crop "${mw}x${mh}+${mx}+${my}" +repage "${E2E_OUT_DIR}/${shot}-window.png"
        expect_black_bars "${shot}-window" $((x - mx)) $((y - my)) "$w" "$h" "$mw" "$mh"
    }
    expect_maximised maximised "$(maximised_at)"
    e2e_keys F12
    expect_maximised maximised-whole "$(maximised_at whole)"
    e2e_keys F12
    expect_maximised maximised-smooth "$(maximised_at)"
    e2e_keys F11
    expect_full_screen maximised-full "$smooth"
    e2e_keys F11
    e2e_wait_geometry "$mx $my $mw $mh"
    expect_maximised maximised-back "$(maximised_at)"
    wmctrl -i -r "$WID" -b remove,maximized_vert,maximized_horz
    e2e_wait_geometry "$wx $wy $ww $wh"
    echo "maximised: ${mw}x${mh}+${mx}+${my}, picture at $(maximised_at), whole-number at $(maximised_at whole)"
fi
e2e_find_window
shot_board_at back e2e_shot "$PIC_X $PIC_Y $((640 * scale)) $((480 * scale))"
[ "$(e2e_board back)" = "$start_board" ] || fail "the snake moved: F11 or F12 reached the game"

# The game still takes keys: Right starts the snake.
e2e_keys Right
e2e_wait_start
while e2e_waiting; do
    e2e_shot moved
    [ "$(e2e_board moved)" != "$start_board" ] && break
    sleep 0.1
done
[ "$(e2e_board moved)" != "$start_board" ] || fail "Right did not start the snake after F11 and F12"
echo "PASS: ${screen} ${wm}: window at scale $scale, full screen at $smooth, whole-number at $whole"

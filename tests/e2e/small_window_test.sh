#!/bin/bash
# A window made smaller than the picture under a desktop's window manager
# (xfwm4): usage small_window_test.sh WxH. Where the screen holds 640 x 480,
# the window asked for 500x700, 400x300 or 333x250 keeps at least that size;
# on a smaller screen it takes 500x350, 400x300 and 333x250. Either way the
# whole game screen shows in the window's largest 4:3 area, smaller where it
# must be, never cut: the board's field and the status panel's boxes lie
# where the picture puts them, and the bars around it are black.
screen="$1"
E2E_NAME="small_window_${screen}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
source "$here/scaling_lib.sh"

sw="${screen%x*}"
sh="${screen#*x}"
E2E_SCREEN="$screen"

# Prints what is wrong with the extent of colour RRGGBB ($2), named $1, in
# screenshot <name> ($3) from column $4 on, against the picture rectangle
# [$5, $6) x [$7, $8) scaled into the picture at "PX PY PW PH" ($9), within
# ${10} pixels; or nothing.
extent_problem() {
    local name="$1" colour="$2" shot="$3" from="$4" left="$5" right="$6" top="$7" bottom="$8"
    local tol="${10}" px py pw ph ew eh ex ey extent
    read -r px py pw ph <<<"$9"
    convert "${E2E_OUT_DIR}/${shot}.png" -crop "+${from}+0" +repage "${E2E_OUT_DIR}/${shot}-from.png"
    extent="$(e2e_extent "${shot}-from" "$colour")"
    [ -n "$extent" ] || { echo "no $name at all"; return; }
    IFS='x+' read -r ew eh ex ey <<<"$extent"
    ex=$((ex + from))
    local want="$((px + left * pw / 640)) $((py + top * ph / 480)) $((px + right * pw / 640)) $((py + bottom * ph / 480))"
    local got="$ex $ey $((ex + ew)) $((ey + eh))"
    local wanted found
    read -r -a wanted <<<"$want"
    read -r -a found <<<"$got"
    for i in 0 1 2 3; do
        PLACE_TOLERANCE="$tol" near "${found[$i]}" "${wanted[$i]}" ||
            { echo "$name spans $got (left top right bottom), expected $want"; return; }
    done
}

# Prints what is wrong with screenshot <name> as the whole game screen in the
# window's inside at "X Y W H": the field's light green over picture columns
# 10 to 410 and rows 10 to 330, the grey of the panel's boxes over columns
# 430 to 469 and rows 39 to 132, both as the largest 4:3 area scales them
# (within a cell and 2 pixels when it is smaller than the picture: its pure
# colours then begin at a cell's inside, and the panel is looked for right of
# the field only, where no mix of the field's colours makes its grey), and
# black bars; or nothing.
whole_picture_problem() {
    local shot="$1" x="$2" y="$3" w="$4" h="$5" picture px pw tol problem
    picture="$(expected_picture "$w" "$h")"
    read -r px _ pw _ <<<"$picture"
    tol=2
    [ "$pw" -ge 640 ] || tol=$(((8 * pw + 639) / 640 + 2))
    convert "${E2E_OUT_DIR}/${shot}.png" -crop "${w}x${h}+${x}+${y}" +repage "${E2E_OUT_DIR}/${shot}-inside.png"
    problem="$(extent_problem field 55FF55 "${shot}-inside" 0 10 411 10 331 "$picture" "$tol")"
    [ -z "$problem" ] || { echo "$problem"; return; }
    problem="$(extent_problem boxes 555555 "${shot}-inside" $((px + 415 * pw / 640)) 430 470 39 133 "$picture" "$tol")"
    [ -z "$problem" ] || { echo "$problem"; return; }
    # shellcheck disable=SC2086 # the rectangle's four numbers
    bars_problem "${shot}-inside" $picture "$w" "$h"
}

# Waits for the window's inside to measure W x H ($1 $2).
wait_size() {
    local gw gh
    e2e_wait_start
    while e2e_waiting; do
        read -r _ _ gw gh <<<"$(e2e_window_geometry)"
        [ "$gw" = "$1" ] && [ "$gh" = "$2" ] && return 0
        sleep 0.1
    done
    fail "the window measures ${gw}x${gh}, expected ${1}x${2}"
}

# Screenshots of <name> until the window shows the whole game screen: a
# window just resized may still show its old picture.
expect_whole_picture() {
    local shot="$1" geometry problem=""
    e2e_wait_start
    while e2e_waiting; do
        geometry="$(e2e_window_geometry)"
        e2e_shot "$shot"
        # shellcheck disable=SC2086 # the rectangle's four numbers
        problem="$(whole_picture_problem "$shot" $geometry)"
        [ -z "$problem" ] && echo "$shot: the whole picture in the window at $geometry" && return 0
        sleep 0.1
    done
    fail "$shot: $problem (window at $geometry)"
}

e2e_fresh_dir
e2e_start_xvfb
e2e_start_wm xfwm4
e2e_start_snake
# The window may be smaller than the picture here: found by name alone.
e2e_wait_start
while e2e_waiting; do
    WID="$(xdotool search --onlyvisible --name '^Wriggle$' 2>/dev/null | head -n 1)"
    [ -n "$WID" ] && break
    kill -0 "$SNAKE_PID" 2>/dev/null || fail "the game ended; stderr: $(cat "${E2E_OUT_DIR}/stderr.txt")"
    sleep 0.02
done
[ -n "$WID" ] || fail "no window named Wriggle"
# A window larger than the screen is maximised by xfwm4: back to a window.
wmctrl -i -r "$WID" -b remove,maximized_vert,maximized_horz
e2e_keys Return
if [ "$sw" -ge 700 ] && [ "$sh" -ge 600 ]; then
    sizes="500x700:640x700 400x300:640x480 333x250:640x480"
else
    sizes="500x350:500x350 400x300:400x300 333x250:333x250"
fi
for entry in $sizes; do
    asked="${entry%:*}"
    got="${entry#*:}"
    wmctrl -i -r "$WID" -e "0,-1,-1,${asked%x*},${asked#*x}"
    wait_size "${got%x*}" "${got#*x}"
    expect_whole_picture "asked-$asked"
done
kill -0 "$SNAKE_PID" 2>/dev/null || fail "the game ended"
[ -s "${E2E_OUT_DIR}/stderr.txt" ] && fail "the game wrote: $(cat "${E2E_OUT_DIR}/stderr.txt")"
echo "PASS: ${screen}: the whole picture at every size ($sizes)"

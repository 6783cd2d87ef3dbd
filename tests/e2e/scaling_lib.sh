# Checks of the picture's size and place in a screenshot at any scale, whole
# or not, read from the game board's red grid: the lines lie at picture
# columns 10, 18, ..., 410 and rows 10, 18, ..., 330, one picture pixel wide,
# the outer ones inside a frame from 9 to 411.
# Source it after lib.sh; the functions take screen coordinates.

# The picture rectangle "X Y W H" that the largest 4:3 area of a W x H
# surface gives (or, with $3 "whole", the largest whole-number scale).
expected_picture() {
    local w="$1" h="$2" pw ph s
    if [ "${3:-}" = whole ]; then
        s=$((w / 640 < h / 480 ? w / 640 : h / 480))
        [ "$s" -ge 1 ] || s=1
        pw=$((640 * s))
        ph=$((480 * s))
    else
        pw=$((h * 640 / 480 < w ? h * 640 / 480 : w))
        ph=$((pw * 480 / 640))
    fi
    echo "$(((w - pw) / 2)) $(((h - ph) / 2)) $pw $ph"
}

# Prints "runs first last" for the grid-line pixels (at least half line red:
# R >= 0x80, G <= 0x80, B <= 0x40) of screenshot <name> along screen row
# (axis x) or column (axis y) <at>, from <from> to <to> (exclusive): how many
# runs of them, the first one's first pixel and the last one's last pixel.
grid_runs() {
    local shot="$1" axis="$2" at="$3" from="$4" to="$5" geom
    if [ "$axis" = x ]; then
        geom="$((to - from))x1+${from}+${at}"
    else
        geom="1x$((to - from))+${at}+${from}"
    fi
    convert "${E2E_OUT_DIR}/${shot}.png" -crop "$geom" +repage -depth 8 txt:- |
        awk -v axis="$axis" -v from="$from" '
            /^[0-9]+,[0-9]+:/ {
                split($1, xy, /[,:]/)
                i = (axis == "x" ? xy[1] : xy[2]) + from
                split($2, c, /[(),]/)
                on[i] = c[2] >= 128 && c[3] <= 128 && c[4] <= 64
            }
            END {
                runs = 0; first = -1; last = -1; prev = 0
                for (i = from; i in on; ++i) {
                    if (on[i] && !prev) { ++runs; if (first < 0) first = i }
                    if (on[i]) last = i
                    prev = on[i]
                }
                print runs, first, last
            }'
}

# Near: $1 and $2 differ by at most PLACE_TOLERANCE (2 when unset).
near() { [ $(($1 - $2)) -le "${PLACE_TOLERANCE:-2}" ] && [ $(($2 - $1)) -le "${PLACE_TOLERANCE:-2}" ]; }

# Prints what is wrong with screenshot <name> as the game board of a picture
# lying at screen rectangle "X Y W H", or nothing: across an empty row of
# cells all 51 vertical grid lines and down an empty column all 41 horizontal
# ones must be visible, and the frame must lie where the rectangle puts it
# (within PLACE_TOLERANCE pixels).
board_problem() {
    local shot="$1" px="$2" py="$3" pw="$4" ph="$5" runs first last
    # Picture row 86 runs through cell row 10, column 390 down cell column 48,
    # both clear of walls, snake and food at a game's start.
    local row=$((py + (865 * ph) / 4800)) column=$((px + (3905 * pw) / 6400))
    local left=$((px + 9 * pw / 640)) right=$((px + (412 * pw + 639) / 640 - 1))
    local top=$((py + 9 * ph / 480)) bottom=$((py + (332 * ph + 479) / 480 - 1))
    read -r runs first last <<<"$(grid_runs "$shot" x "$row" "$px" $((px + pw * 420 / 640)))"
    if [ "$runs" -ne 51 ] || ! near "$first" "$left" || ! near "$last" "$right"; then
        echo "row $row: $runs vertical lines from $first to $last (expected 51, $left to $right)"
        return
    fi
    read -r runs first last <<<"$(grid_runs "$shot" y "$column" "$py" $((py + 3 * ph / 4)))"
    if [ "$runs" -ne 41 ] || ! near "$first" "$top" || ! near "$last" "$bottom"; then
        echo "column $column: $runs horizontal lines from $first to $last (expected 41, $top to $bottom)"
    fi
}

# Takes screenshots of <name> with the command $2 (e2e_shot or a Wayland
# one) until board_problem finds none for the picture at "X Y W H" ($3): a
# window just resized may still show its old picture.
shot_board_at() {
    local shot="$1" take="$2" problem=""
    e2e_wait_start
    while e2e_waiting; do
        "$take" "$shot"
        # shellcheck disable=SC2086 # the rectangle's four numbers
        problem="$(board_problem "$shot" $3)"
        [ -z "$problem" ] && echo "$shot: the board at $3 with all its grid lines" && return 0
        sleep 0.1
    done
    fail "$shot: $problem"
}

# Prints what is wrong with the screen outside rectangle "X Y W H" of
# screenshot <name> (SW x SH pixels), which must be black: the bars beside or
# above and below the picture. Prints nothing when they are.
bars_problem() {
    local shot="$1" px="$2" py="$3" pw="$4" ph="$5" sw="$6" sh="$7" bar colours
    for bar in "${px}x${sh}+0+0" "$((sw - px - pw))x${sh}+$((px + pw))+0" \
        "${sw}x${py}+0+0" "${sw}x$((sh - py - ph))+0+$((py + ph))"; do
        case "$bar" in 0x* | *x0+*) continue ;; esac
        colours="$(convert "${E2E_OUT_DIR}/${shot}.png" -crop "$bar" +repage -depth 8 -format %c histogram:info:- |
            sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F | sort -u | tr '\n' ' ')"
        [ "$colours" = "000000 " ] || { echo "the bar $bar shows the colours $colours"; return 0; }
    done
}

# Checks that the bars of screenshot <name> around "X Y W H" are black.
expect_black_bars() {
    local problem
    problem="$(bars_problem "$@")"
    [ -z "$problem" ] || fail "$1: $problem"
}

# shot_board_and_bars <name> <take> "X Y W H" SW SH: as shot_board_at, and
# the bars around the picture black too. A window just switched to full
# screen may show its old size for a frame or two before it is drawn anew.
shot_board_and_bars() {
    local shot="$1" take="$2" problem=""
    e2e_wait_start
    while e2e_waiting; do
        "$take" "$shot"
        # shellcheck disable=SC2086 # the rectangle's four numbers
        problem="$(board_problem "$shot" $3)"
        # shellcheck disable=SC2086 # the rectangle's four numbers
        [ -z "$problem" ] && problem="$(bars_problem "$shot" $3 "$4" "$5")"
        [ -z "$problem" ] && echo "$shot: the board at $3 with all its grid lines, black bars" && return 0
        sleep 0.1
    done
    fail "$shot: $problem"
}

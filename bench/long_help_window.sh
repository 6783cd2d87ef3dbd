#!/bin/bash
# Times the help screen in a real window under a private Xvfb, with a help
# file of one 2 GiB line and no line end: from the Enter on "Help" to the
# first screenshot that shows the line's first characters. Usage:
# bench/long_help_window.sh [build-dir]   (not part of ctest; needs 2 GiB in TMPDIR)
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
export SNAKE_BIN="$build/snake" SNAKE_DATA="$here/../data" E2E_OUT="$build/bench/shots"
E2E_NAME=long_help
# shellcheck source=tests/e2e/lib.sh
source "$here/../tests/e2e/lib.sh"

# Pixels of the picture rectangle (x, y, w, h) of screenshot <name> that are not black.
lit() {
    local geom="$(($4 * PIC_SCALE))x$(($5 * PIC_SCALE))+$((PIC_X + $2 * PIC_SCALE))+$((PIC_Y + $3 * PIC_SCALE))"
    convert "${E2E_OUT_DIR}/$1.png" -crop "$geom" +repage -depth 8 -format %c histogram:info:- |
        awk '!/#000000/ { sub(":", "", $1); n += $1 } END { print n + 0 }'
}

e2e_fresh_dir
head -c $((2 * 1024 * 1024 * 1024)) /dev/zero | tr '\0' x >help.txt
e2e_start_xvfb
e2e_start_snake
e2e_find_window >/dev/null
e2e_wait_menu menu
e2e_keys Down Down Down
start_ns=$(date +%s%N)
xdotool key --window "$WID" Return
shown=""
for _ in $(seq 300); do
    e2e_shot help
    # The menu's red highlight gone, the line's characters there.
    if [ "$(e2e_count help 0 0 640 480 AA0000)" -eq 0 ] && [ "$(lit help 20 28 600 8)" -gt 0 ]; then
        shown=$(date +%s%N)
        break
    fi
done
[ -n "$shown" ] || fail "the help screen did not show its line"
echo "help screen shown $(( (shown - start_ns) / 1000000 )) ms after Enter (screenshots: ${E2E_OUT_DIR})"
kill -0 "$SNAKE_PID" 2>/dev/null || fail "the game ended: $(cat "${E2E_OUT_DIR}/stderr.txt")"

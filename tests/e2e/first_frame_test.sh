#!/bin/bash
# The window's first picture is the program's first frame, the main menu,
# never a black one before it: the test build's program runs on SDL's
# offscreen driver, which saves every picture the window hands over as a BMP
# file (SDL_window1-00000001.bmp, ...), until it traces its first frame; the
# first file must hold the menu's colours. Needs no display. SNAKE_BIN is the
# program with the test hooks.
E2E_NAME=first_frame
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

e2e_fresh_dir
SDL_VIDEODRIVER=offscreen SNAKE_ALLOW_OFFSCREEN=1 SDL_FRAMEBUFFER_ACCELERATION=0 \
    SDL_VIDEO_OFFSCREEN_SAVE_FRAMES=1 SNAKE_TRACE_FIRST_FRAME=1 \
    "$SNAKE_BIN" </dev/null 2>"${E2E_OUT_DIR}/stderr.txt" &
SNAKE_PID=$!
# The trace line comes after the first frame's picture is handed over (and
# so saved); an overall limit that only a hang reaches.
for _ in $(seq 1000); do
    grep -q '^first-frame ' "${E2E_OUT_DIR}/stderr.txt" && break
    kill -0 "$SNAKE_PID" 2>/dev/null || fail "the game ended: $(cat "${E2E_OUT_DIR}/stderr.txt")"
    sleep 0.02
done
grep -q '^first-frame ' "${E2E_OUT_DIR}/stderr.txt" || fail "no first frame traced"
first=SDL_window1-00000001.bmp
[ -f "$first" ] || fail "no picture saved: $(ls)"
colours="$(convert "$first" -depth 8 -format %c histogram:info:- |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F | sort -u | tr '\n' ' ')"
cp "$first" "${E2E_OUT_DIR}/first.bmp"
# The menu: "Start Game" highlighted in red, the other items in green.
if [[ " $colours" != *" AA0000 "* ]] || [[ " $colours" != *" 00AA00 "* ]]; then
    fail "the first picture shown holds only the colours $colours, not the menu's"
fi
echo "PASS: the first picture shown is the menu (colours $colours)"

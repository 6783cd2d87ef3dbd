# Shared helpers of the real-window tests: a private Xvfb display, the game
# started in a fresh directory of the shipped data files, keys typed with
# xdotool, screenshots, and colours read at 640x480 picture coordinates.
# Source it from a test script; set E2E_NAME first. Needs SNAKE_BIN,
# SNAKE_DATA and E2E_OUT in the environment (CMake passes them).

set -u

E2E_OUT_DIR="${E2E_OUT:-/tmp/snake-e2e}/${E2E_NAME}"
E2E_WORK=""
XVFB_PID=""
SNAKE_PID=""
WID=""
PIC_X=0
PIC_Y=0
PIC_SCALE=1

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

e2e_cleanup() {
    [ -n "$SNAKE_PID" ] && kill "$SNAKE_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    [ -n "$E2E_WORK" ] && rm -rf "$E2E_WORK"
    return 0
}
trap e2e_cleanup EXIT

# Starts Xvfb on display :$1, or the next free number after it, and waits
# until it accepts connections; exports DISPLAY.
e2e_start_xvfb() {
    local n="$1"
    while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
    Xvfb ":${n}" -screen 0 1280x1024x24 -nolisten tcp >"${E2E_OUT_DIR}/xvfb.log" 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":${n}"
    for _ in $(seq 100); do
        xdpyinfo >/dev/null 2>&1 && return 0
        kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb on :${n} did not start"
        sleep 0.05
    done
    fail "Xvfb on :${n} accepts no connections"
}

# A fresh working directory holding the shipped data files; it becomes cwd.
e2e_fresh_dir() {
    mkdir -p "$E2E_OUT_DIR"
    E2E_WORK="$(mktemp -d)"
    cp "$SNAKE_DATA"/* "$E2E_WORK"/
    cd "$E2E_WORK" || fail "no work dir"
}

# Starts the game in the background (its stderr to the output folder).
e2e_start_snake() {
    "$SNAKE_BIN" </dev/null 2>"${E2E_OUT_DIR}/stderr.txt" &
    SNAKE_PID=$!
}

# Waits for the game's window and works out where the picture lies in it.
e2e_find_window() {
    WID="$(timeout 10 xdotool search --sync --onlyvisible --name '^Snake$' | head -n 1)"
    [ -n "$WID" ] || fail "no window named Snake"
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$WID")"
    local sx=$((WIDTH / 640)) sy=$((HEIGHT / 480))
    PIC_SCALE=$((sx < sy ? sx : sy))
    [ "$PIC_SCALE" -ge 1 ] || fail "window ${WIDTH}x${HEIGHT} smaller than the picture"
    PIC_X=$((X + (WIDTH - 640 * PIC_SCALE) / 2))
    PIC_Y=$((Y + (HEIGHT - 480 * PIC_SCALE) / 2))
    echo "window $WID at ${X},${Y} size ${WIDTH}x${HEIGHT}, picture scale ${PIC_SCALE}"
}

# Types keys (xdotool key names) into the game's window, one after another.
e2e_keys() {
    local key
    for key in "$@"; do
        xdotool key --window "$WID" "$key"
        sleep 0.05
    done
}

# Takes a screenshot of the whole display as <name>.png in the output folder.
e2e_shot() {
    import -window root "${E2E_OUT_DIR}/$1.png"
}

# The colour (RRGGBB) of picture pixel (x, y) in screenshot <name>.
e2e_pixel() {
    local sx=$((PIC_X + $2 * PIC_SCALE)) sy=$((PIC_Y + $3 * PIC_SCALE))
    convert "${E2E_OUT_DIR}/$1.png" -crop "1x1+${sx}+${sy}" -depth 8 txt:- |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -n 1 | tr a-f A-F
}

# How many screen pixels of colour RRGGBB lie in the picture rectangle
# (x, y, w, h) of screenshot <name>.
e2e_count() {
    local shot="$1" x="$2" y="$3" w="$4" h="$5" colour="$6"
    local geom="$((w * PIC_SCALE))x$((h * PIC_SCALE))+$((PIC_X + x * PIC_SCALE))+$((PIC_Y + y * PIC_SCALE))"
    convert "${E2E_OUT_DIR}/${shot}.png" -crop "$geom" +repage -depth 8 -format %c histogram:info:- |
        awk -v c="#${colour}" 'toupper($0) ~ toupper(c) { sub(":", "", $1); n += $1 } END { print n + 0 }'
}

# Takes screenshots of <name> until picture pixels of colour RRGGBB show in the
# rectangle (x, y, w, h), for at most 5 s.
e2e_shot_until() {
    local shot="$1"
    shift
    for _ in $(seq 50); do
        e2e_shot "$shot"
        [ "$(e2e_count "$shot" "$@")" -gt 0 ] && return 0
        sleep 0.1
    done
    fail "screenshot $shot: no #$6 in the rectangle $1,$2 ${3}x$4"
}

# Waits up to 5 s for the game to end; sets EXIT_STATUS to its exit status,
# or to "running" when it did not end.
EXIT_STATUS=""
e2e_wait_exit() {
    EXIT_STATUS="running"
    for _ in $(seq 100); do
        if ! kill -0 "$SNAKE_PID" 2>/dev/null; then
            EXIT_STATUS=0
            wait "$SNAKE_PID" || EXIT_STATUS=$?
            SNAKE_PID=""
            return 0
        fi
        sleep 0.05
    done
}

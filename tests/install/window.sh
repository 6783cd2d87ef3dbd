# The installation tests' real-window helpers: one Xvfb display for a script,
# the game played from its launcher until the main menu shows, the menu read
# from a screenshot, and Esc to end the game. Source it after check.sh; it
# uses the script's scratch directory $work and sets $display.
# shellcheck disable=SC2154 # $work is the sourcing script's
xvfb="" display=""

# The display's start that the real-window tests use (tests/e2e/xvfb.sh).
# shellcheck source=../e2e/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xvfb.sh"

# start_xvfb: starts Xvfb on a display number it picks itself and sets
# $display; counts a failed start and returns 1.
start_xvfb() {
    if ! xvfb_start "$work" 1024x768; then
        echo "$XVFB_ERROR" >&2
        check "Xvfb starts" false
        return 1
    fi
    xvfb=$XVFB_PID
    display=$XVFB_DISPLAY
}

stop_xvfb() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    xvfb=""
}

# menu_drawn SHOT: the screenshot of the game's window shows the main menu
# with its stroke fonts: "Start Game" in red, about 300 x 40 picture pixels
# (the bitmap font that stands in when the fonts are missing draws it 80 x 8),
# and the other items in green below it.
menu_drawn() {
    local shot=$1 width scale red w h y green
    width=$(identify -format '%w' "$shot") || return 1
    scale=$((width / 640))
    [ "$scale" -ge 1 ] || return 1
    red=$(convert "$shot" -fill black +opaque '#AA0000' -format '%@' info:)
    [[ $red =~ ^([0-9]+)x([0-9]+)\+[0-9]+\+([0-9]+)$ ]] || { echo "no red in $shot" >&2; return 1; }
    w=$((BASH_REMATCH[1] / scale)) h=$((BASH_REMATCH[2] / scale)) y=$((BASH_REMATCH[3] / scale))
    green=$(convert "$shot" -crop "$((width))x$((400 * scale))+0+$((80 * scale))" +repage \
        -fill black +opaque '#00AA00' -format '%@' info:)
    echo "$shot: red ${w}x${h} at y $y, green below: $green"
    [ "$w" -ge 250 ] && [ "$h" -ge 30 ] && [ "$y" -lt 40 ] && [[ $green =~ ^[0-9]+x([0-9]+) ]] &&
        [ "${BASH_REMATCH[1]}" -ge $((200 * scale)) ]
}

# play GAME_DIR PROGRAM COMMAND...: runs the command that starts the game
# (in the background, its output in $work/game.log) and checks that its window
# opens on $display and shows the main menu, and that the game process runs
# PROGRAM in GAME_DIR; then ends it with Esc in the main menu. Sets $status to
# the command's exit status and $game_pid to the game's process.
play() {
    local game=$1 program=$2 pid window="" shot=$work/menu.png _
    shift 2
    "$@" >"$work/game.log" 2>&1 &
    pid=$!
    window=$(DISPLAY=$display timeout 10 xdotool search --sync --name '^Wriggle$' | head -n 1)
    check "the game's window opens" test -n "$window"
    game_pid=$(DISPLAY=$display xdotool getwindowpid "$window" 2>/dev/null)
    check "the game runs in its directory" test "$(readlink "/proc/$game_pid/cwd")" = "$game"
    check "the game is the installed program" test "$(readlink "/proc/$game_pid/exe")" = "$program"
    # The menu is drawn soon after the window opens.
    for _ in $(seq 50); do
        [ -n "$window" ] || break
        DISPLAY=$display import -window "$window" "$shot" 2>/dev/null && menu_drawn "$shot" >/dev/null && break
        sleep 0.1
    done
    check "the window shows the main menu in its stroke fonts" menu_drawn "$shot"
    # Esc in the main menu ends the game; it is sent again should the first one
    # come before the game reads keys.
    for _ in 1 2 3 4 5; do
        [ -n "$window" ] || break
        DISPLAY=$display xdotool windowfocus "$window" key Escape 2>/dev/null
        for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        check "Esc in the main menu ends the game" false
    fi
    wait "$pid"
    status=$?
    check "the game ends with status 0 (got $status: $(cat "$work/game.log"))" test "$status" -eq 0
}

# open_window GAME_DIR PROGRAM COMMAND...: runs the command (in the background,
# its output in $work/game.log) and checks that a window opens on $display
# and that its process runs PROGRAM in GAME_DIR. Sets $pid to the command's
# process and $window to the window, empty when none opened.
open_window() {
    local game=$1 program=$2 owner
    shift 2
    "$@" >"$work/game.log" 2>&1 &
    pid=$!
    window=$(DISPLAY=$display timeout 10 xdotool search --sync --name '^Wriggle$' | head -n 1)
    check "a window opens" test -n "$window"
    owner=$(DISPLAY=$display xdotool getwindowpid "$window" 2>/dev/null)
    check "the window's program runs in its directory" test "$(readlink "/proc/$owner/cwd")" = "$game"
    check "the window's program is $program" test "$(readlink "/proc/$owner/exe")" = "$program"
}

# window_shows SHOT X Y W H RRGGBB: screenshots $window as SHOT until picture
# pixels of that colour show in the picture rectangle (x, y, w, h); fails
# when they have not after a minute, which only a hang takes.
window_shows() {
    local shot=$1 x=$2 y=$3 w=$4 h=$5 colour=$6 scale count end=$((SECONDS + 60))
    [ -n "$window" ] || return 1
    while [ "$SECONDS" -lt "$end" ]; do
        if DISPLAY=$display import -window "$window" "$shot" 2>/dev/null; then
            scale=$(($(identify -format '%w' "$shot") / 640))
            count=$(convert "$shot" -crop "$((w * scale))x$((h * scale))+$((x * scale))+$((y * scale))" +repage \
                -depth 8 -format %c histogram:info:- |
                awk -v c="#$colour" 'toupper($0) ~ toupper(c) { sub(":", "", $1); n += $1 } END { print n + 0 }')
            [ "$count" -gt 0 ] && return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# window_key KEY: types KEY into $window.
window_key() {
    DISPLAY=$display xdotool windowfocus "$window" key "$1" 2>/dev/null
}

# end_with KEY: types KEY into $window until the command $pid ends (again
# every two seconds, should one come before the program reads keys), and sets
# $status to its exit status; a command that outlives a minute of them (a
# hang) is killed and counted as a failure.
end_with() {
    local _
    for _ in $(seq 30); do
        [ -n "$window" ] || break
        window_key "$1"
        for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        check "$1 ends the program" false
    fi
    wait "$pid"
    status=$?
}

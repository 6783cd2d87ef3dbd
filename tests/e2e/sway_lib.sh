# A private headless sway for the Wayland tests and benchmarks: one output of
# $1 x $2 pixels at desktop scale $3, floating windows for the game, a
# keyboard held for the whole run. Source after lib.sh and e2e_fresh_dir.
# sway_start exports WAYLAND_DISPLAY and SWAYSOCK; sway_cleanup (the EXIT
# trap) ends the game, the keyboard and sway.

SWAY_PID=""
HOLD_PID=""
sway_cleanup() {
    [ -n "$HOLD_PID" ] && kill "$HOLD_PID" 2>/dev/null
    [ -n "$SNAKE_PID" ] && kill "$SNAKE_PID" 2>/dev/null && wait "$SNAKE_PID" 2>/dev/null
    SNAKE_PID=""
    [ -n "$SWAY_PID" ] && kill "$SWAY_PID" 2>/dev/null && wait "$SWAY_PID" 2>/dev/null
    [ -n "$E2E_WORK" ] && rm -rf "$E2E_WORK" "${E2E_WORK}-run"
    return 0
}
trap sway_cleanup EXIT

sway_start() {
    local run="${E2E_WORK}-run" socket ipc
    mkdir -m 700 "$run"
    cat >"$run/sway.conf" <<CONF
output HEADLESS-1 resolution ${1}x${2} scale ${3}
default_border none
default_floating_border none
xwayland disable
input type:keyboard {
    repeat_delay 300
    repeat_rate 7
}
for_window [app_id="wriggle"] floating enable
CONF
    # sway refuses to run as root: there it runs as nobody, in a runtime
    # directory of nobody's that root's game can reach all the same.
    local as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        chown -R 65534:65534 "$run"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
    export XDG_RUNTIME_DIR="$run"
    HOME="$run" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${as_user[@]}" sway -c "$run/sway.conf" >"${E2E_OUT_DIR}/sway.log" 2>&1 &
    SWAY_PID=$!
    e2e_wait_start
    while e2e_waiting; do
        socket="$(find "$run" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' -printf '%f\n' | head -n 1)"
        ipc="$(find "$run" -maxdepth 1 -name 'sway-ipc.*' | head -n 1)"
        [ -n "$socket" ] && [ -n "$ipc" ] && break
        kill -0 "$SWAY_PID" 2>/dev/null || fail "sway did not start: $(tail -n 5 "${E2E_OUT_DIR}/sway.log")"
        sleep 0.05
    done
    [ -n "$socket" ] && [ -n "$ipc" ] || fail "sway made no socket"
    export WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc"
    # A keyboard for the whole run, there before the game starts, as on a
    # desktop: SDL 2.26's Wayland input can crash when the seat's first
    # keyboard arrives while the window is open (wtype's own keyboards come
    # and go).
    wtype -s 120000 &
    HOLD_PID=$!
    e2e_wait_start
    while e2e_waiting && ! swaymsg -t get_inputs 2>/dev/null | grep -q '"type": "keyboard"'; do
        sleep 0.05
    done
    swaymsg -t get_inputs 2>/dev/null | grep -q '"type": "keyboard"' || fail "sway shows no keyboard"
}

# Prints "app_id x y w h fullscreen" of the game's window in sway's tree
# (logical points), or nothing before it shows.
window_state() {
    swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(n):
    if n.get("app_id") == "wriggle" or n.get("name") == "Wriggle":
        r = n["rect"]
        print(n.get("app_id"), r["x"], r["y"], r["width"], r["height"], n.get("fullscreen_mode", 0))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
}

# Waits until the window's state matches the pattern $1.
wait_state() {
    e2e_wait_start
    while e2e_waiting; do
        [[ "$(window_state)" =~ $1 ]] && return 0
        sleep 0.1
    done
    fail "the window is '$(window_state)', expected /$1/"
}

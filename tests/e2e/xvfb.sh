# The private Xvfb display of the real-window tests (lib.sh) and of the
# installation tests (tests/install/window.sh). Source it; it needs nothing
# else. The server picks the display number (the first free one, so that
# tests started side by side never race for one). With -noreset it stays as
# it is when its last client leaves: a reset would turn away the next game
# that connects during it. A typed key repeats only after 10 s held: on a
# loaded machine the release of a typed key can come more than the usual
# 660 ms after its press, and its repeats would reach the game as keys typed
# (ending a pause, say); no test holds a key that long.

# xvfb_start OUT_DIR SCREEN: starts Xvfb with a screen of SCREEN (WxH) and
# its log in OUT_DIR/xvfb.log; sets XVFB_PID and XVFB_DISPLAY (":N") once it
# takes connections. Returns 1 with XVFB_ERROR saying why when it does not
# within E2E_HANG_SECONDS (60), a limit that only a hung server reaches.
# shellcheck disable=SC2034 # XVFB_* are the sourcing script's to read
xvfb_start() {
    local out=$1 screen=$2 numfile="$1/xvfb.display" n="" end
    mkdir -p "$out"
    : >"$numfile"
    XVFB_ERROR=""
    XVFB_DISPLAY=""
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset \
        -ardelay 10000 -arinterval 1000 3>"$numfile" >"$out/xvfb.log" 2>&1 &
    XVFB_PID=$!
    # The server writes the number and a line end once it listens.
    end=$((SECONDS + ${E2E_HANG_SECONDS:-60}))
    while [ "$SECONDS" -lt "$end" ]; do
        if [ "$(wc -l <"$numfile")" -ge 1 ]; then
            n="$(head -n 1 "$numfile")"
            break
        fi
        if ! kill -0 "$XVFB_PID" 2>/dev/null; then
            XVFB_ERROR="Xvfb did not start: $(cat "$out/xvfb.log")"
            return 1
        fi
        sleep 0.05
    done
    if ! [[ "$n" =~ ^[0-9]+$ ]]; then
        XVFB_ERROR="Xvfb gave no display number ('$n')"
        return 1
    fi
    end=$((SECONDS + ${E2E_HANG_SECONDS:-60}))
    while [ "$SECONDS" -lt "$end" ]; do
        if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
            XVFB_DISPLAY=":$n"
            return 0
        fi
        if ! kill -0 "$XVFB_PID" 2>/dev/null; then
            XVFB_ERROR="Xvfb on :$n did not start: $(cat "$out/xvfb.log")"
            return 1
        fi
        sleep 0.05
    done
    XVFB_ERROR="Xvfb on :$n accepts no connections"
    return 1
}

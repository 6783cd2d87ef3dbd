# Shared helpers of the real-window tests: a private Xvfb display, the game
# started in a fresh directory of the shipped data files, keys typed with
# xdotool, screenshots, and colours read at 640x480 picture coordinates.
# Source it from a test script; set E2E_NAME first. Needs SNAKE_BIN,
# SNAKE_DATA and E2E_OUT in the environment (CMake passes them).

set -u

E2E_OUT_DIR="${E2E_OUT:-/tmp/snake-e2e}/${E2E_NAME}"
E2E_WORK=""
XVFB_PID=""
WM_PID=""
SNAKE_PID=""
WID=""
PIC_X=0
PIC_Y=0
PIC_SCALE=1

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Every wait for a state gives up only after E2E_HANG_SECONDS: a limit that a
# program that hangs reaches, never a slow or busy machine. e2e_waiting is
# true until then, counted from the e2e_wait_start before the loop.
E2E_HANG_SECONDS="${E2E_HANG_SECONDS:-60}"
e2e_wait_start() {
    E2E_WAIT_END=$((SECONDS + E2E_HANG_SECONDS))
}
e2e_waiting() {
    [ "$SECONDS" -lt "$E2E_WAIT_END" ]
}

e2e_cleanup() {
    [ -n "$SNAKE_PID" ] && kill "$SNAKE_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && e2e_release_keys
    [ -n "$WM_PID" ] && kill -- "-$WM_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    [ -n "$E2E_WORK" ] && rm -rf "$E2E_WORK"
    return 0
}
trap e2e_cleanup EXIT

# shellcheck source=xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# Starts Xvfb (xvfb.sh) and exports DISPLAY; its screen is E2E_SCREEN (WxH,
# 1280x1024 when unset).
e2e_start_xvfb() {
    xvfb_start "$E2E_OUT_DIR" "${E2E_SCREEN:-1280x1024}" || fail "$XVFB_ERROR"
    export DISPLAY="$XVFB_DISPLAY"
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
    # Polled every 20 ms: xdotool's own --sync waits half a second a try.
    WID=""
    e2e_wait_start
    while e2e_waiting; do
        WID="$(xdotool search --onlyvisible --name '^Wriggle$' 2>/dev/null | head -n 1)"
        [ -n "$WID" ] && break
        [ -z "$SNAKE_PID" ] || kill -0 "$SNAKE_PID" 2>/dev/null ||
            fail "the game ended before its window showed; stderr: $(cat "${E2E_OUT_DIR}/stderr.txt")"
        sleep 0.02
    done
    [ -n "$WID" ] || fail "no window named Wriggle"
    local X Y WIDTH HEIGHT
    read -r X Y WIDTH HEIGHT <<<"$(e2e_window_geometry)"
    local sx=$((WIDTH / 640)) sy=$((HEIGHT / 480))
    PIC_SCALE=$((sx < sy ? sx : sy))
    [ "$PIC_SCALE" -ge 1 ] || fail "window ${WIDTH}x${HEIGHT} smaller than the picture"
    PIC_X=$((X + (WIDTH - 640 * PIC_SCALE) / 2))
    PIC_Y=$((Y + (HEIGHT - 480 * PIC_SCALE) / 2))
    echo "window $WID at ${X},${Y} size ${WIDTH}x${HEIGHT}, picture scale ${PIC_SCALE}"
}

# The key names typed so far, for e2e_release_keys.
E2E_TYPED=()

# Types keys (xdotool key names) into the game's window, one after another.
e2e_keys() {
    local key
    for key in "$@"; do
        E2E_TYPED+=("$key")
        xdotool key --window "$WID" "$key"
        sleep 0.05
    done
}

# Types one key that ends the program, into the focused window after focusing
# the game's: xdotool sends a key for a named window that has the focus through
# the server's test extension, and when the window is gone before the release
# it gives up with the key still held, which the server then repeats into
# every later window.
e2e_end_key() {
    E2E_TYPED+=("$1")
    xdotool windowfocus --sync "$WID"
    xdotool key "$1"
}

# Releases every key typed so far, in case one is still held down.
e2e_release_keys() {
    [ ${#E2E_TYPED[@]} -gt 0 ] || return 0
    xdotool keyup "${E2E_TYPED[@]}" 2>/dev/null
    E2E_TYPED=()
    return 0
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
# rectangle (x, y, w, h).
e2e_shot_until() {
    local shot="$1"
    shift
    e2e_wait_start
    while e2e_waiting; do
        e2e_shot "$shot"
        [ "$(e2e_count "$shot" "$@")" -gt 0 ] && return 0
        [ -z "$SNAKE_PID" ] || kill -0 "$SNAKE_PID" 2>/dev/null ||
            fail "screenshot $shot: the game ended before #$5 showed in the rectangle $1,$2 ${3}x$4; stderr: $(tail -n 3 "${E2E_OUT_DIR}/stderr.txt")"
        sleep 0.1
    done
    fail "screenshot $shot: no #$5 in the rectangle $1,$2 ${3}x$4"
}

# Screenshots of <name> until the main menu's red highlight shows over
# "Start Game", or until the game screen's light green field shows.
e2e_wait_menu() {
    e2e_shot_until "$1" 30 15 560 65 AA0000
}
e2e_wait_board() {
    e2e_shot_until "$1" 10 10 400 320 55FF55
}

# Waits for the game to end; sets EXIT_STATUS to its exit status, or to
# "running" when it did not end before the hang limit. Once it ended on our own display, waits
# until the server has dropped its window and releases the keys typed.
EXIT_STATUS=""
e2e_wait_exit() {
    EXIT_STATUS="running"
    e2e_wait_start
    while e2e_waiting; do
        if ! kill -0 "$SNAKE_PID" 2>/dev/null; then
            EXIT_STATUS=0
            wait "$SNAKE_PID" || EXIT_STATUS=$?
            SNAKE_PID=""
            [ -n "$XVFB_PID" ] || return 0
            e2e_wait_window_gone
            e2e_release_keys
            return 0
        fi
        sleep 0.02
    done
}

# Waits until no window is named Wriggle.
e2e_wait_window_gone() {
    e2e_wait_start
    while e2e_waiting; do
        xdotool search --name '^Wriggle$' >/dev/null 2>&1 || return 0
        sleep 0.02
    done
    fail "the game's window is still there after its end"
}

# DEFAULT_FONT's glyphs come from the 8x8 font table of this header; the
# readers below tell text in a screenshot by matching against it.
E2E_FONT_HEADER="${E2E_FONT_HEADER:-/usr/include/SDL2/SDL2_gfxPrimitives_font.h}"

# Prints the picture rectangle (x, y, w, h) of screenshot <name> as ImageMagick
# text lines, one screen pixel each, for the readers below.
e2e_pixels_txt() {
    local shot="$1" x="$2" y="$3" w="$4" h="$5"
    local geom="$((w * PIC_SCALE))x$((h * PIC_SCALE))+$((PIC_X + x * PIC_SCALE))+$((PIC_Y + y * PIC_SCALE))"
    convert "${E2E_OUT_DIR}/${shot}.png" -crop "$geom" +repage -depth 8 txt:-
}

# Reads <count> DEFAULT_FONT characters of size <size> (default 1) in colour
# RRGGBB whose text origin is picture (x, y) in screenshot <name>, and prints
# them; a cell that matches no glyph prints as '?', an empty one as a blank.
e2e_text() {
    local shot="$1" x="$2" y="$3" count="$4" colour="$5" size="${6:-1}"
    e2e_pixels_txt "$shot" "$x" "$y" $((count * 8 * size)) $((8 * size)) |
        perl -e '
            my ($header, $colour, $count, $size, $scale) = @ARGV[0 .. 4];
            open(my $fh, "<", $header) or die "no font header $header\n";
            my $text = do { local $/; <$fh> };
            $text =~ s{/\*.*?\*/}{}gs;
            my @bytes = map { hex } ($text =~ /0x([0-9a-fA-F]{2})/g);
            die "font header: " . scalar(@bytes) . " bytes\n" unless @bytes == 2048;
            # Glyph rows by code, printable codes first so a blank reads as " ".
            my %glyph;
            for my $code (reverse(0 .. 31, 127 .. 255), reverse(32 .. 126)) {
                $glyph{join(",", @bytes[8 * $code .. 8 * $code + 7])} = chr($code);
            }
            my @on;
            while (<STDIN>) {
                next unless /^(\d+),(\d+):.*#([0-9A-Fa-f]{6})/;
                next if $1 % $scale || $2 % $scale;
                $on[$2 / $scale][$1 / $scale] = uc($3) eq uc($colour) ? 1 : 0;
            }
            my $out = "";
            for my $c (0 .. $count - 1) {
                my @rows;
                for my $r (0 .. 7) {
                    my $byte = 0;
                    for my $b (0 .. 7) {
                        $byte = ($byte << 1) | ($on[$r * $size][($c * 8 + $b) * $size] // 0);
                    }
                    push @rows, $byte;
                }
                $out .= $glyph{join(",", @rows)} // "?";
            }
            print $out;
        ' "$E2E_FONT_HEADER" "$colour" "$count" "$size" "$PIC_SCALE"
}

# Fails unless e2e_text reads exactly <want> (its length gives the count).
e2e_expect_text() {
    local shot="$1" x="$2" y="$3" colour="$4" want="$5" size="${6:-1}" got
    got="$(e2e_text "$shot" "$x" "$y" "${#want}" "$colour" "$size")"
    echo "$shot: text at $x,$y in #$colour: '$got'"
    [ "$got" = "$want" ] || fail "$shot: text at $x,$y reads '$got', expected '$want'"
}

# Prints the game board of screenshot <name> as 40 lines of 50 characters, read
# from the centre of each cell's 7x7 square: '#' wall (black), '.' empty (light
# green), 'S' snake (green), 'F' food (light magenta), '?' anything else.
e2e_board() {
    local geom="$((400 * PIC_SCALE))x$((320 * PIC_SCALE))+$((PIC_X + 10 * PIC_SCALE))+$((PIC_Y + 10 * PIC_SCALE))"
    # Sampling the field down to 50x40 takes the middle pixel of each 8x8 block.
    convert "${E2E_OUT_DIR}/$1.png" -crop "$geom" +repage -sample '50x40!' -depth 8 txt:- |
        perl -e '
            my %code = ("000000" => "#", "55FF55" => ".", "00AA00" => "S", "FF55FF" => "F");
            my @board = map { [("?") x 50] } 1 .. 40;
            while (<STDIN>) {
                next unless /^(\d+),(\d+):.*#([0-9A-Fa-f]{6})/;
                $board[$2][$1] = $code{uc $3} // "?";
            }
            print join("", @$_), "\n" for @board;
        '
}

# Prints the colours (RRGGBB, sorted, one a line) found in the picture
# rectangle (x, y, w, h) of screenshot <name>.
e2e_colours() {
    local shot="$1" x="$2" y="$3" w="$4" h="$5"
    local geom="$((w * PIC_SCALE))x$((h * PIC_SCALE))+$((PIC_X + x * PIC_SCALE))+$((PIC_Y + y * PIC_SCALE))"
    convert "${E2E_OUT_DIR}/${shot}.png" -crop "$geom" +repage -depth 8 -format %c histogram:info:- |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F | sort -u
}

# Starts a window manager on the display and waits until it manages windows:
# the root names its check window, which names the manager. $1 picks it:
# evilwm (the default), a minimal one, its settings file ignored, with the font
# "fixed" that the X server has built in (its default font comes from a font
# package that a minimal system lacks); or xfwm4, a full desktop's, without its
# compositor or a session, on a session bus of its own for its settings
# daemon. Each runs in a process group of its own, ended as a whole.
e2e_start_wm() {
    local wm="${1:-evilwm}" name check
    mkdir -p "${E2E_OUT_DIR}/wm-home"
    case "$wm" in
    evilwm)
        name=evilwm
        HOME="${E2E_OUT_DIR}/wm-home" setsid evilwm -fn fixed >"${E2E_OUT_DIR}/wm.log" 2>&1 &
        ;;
    xfwm4)
        name=Xfwm4
        HOME="${E2E_OUT_DIR}/wm-home" XDG_CONFIG_HOME="${E2E_OUT_DIR}/wm-home/config" \
            XDG_CACHE_HOME="${E2E_OUT_DIR}/wm-home/cache" NO_AT_BRIDGE=1 \
            setsid dbus-run-session -- xfwm4 --compositor=off --sm-client-disable >"${E2E_OUT_DIR}/wm.log" 2>&1 &
        ;;
    *) fail "no window manager named $wm" ;;
    esac
    WM_PID=$!
    e2e_wait_start
    while e2e_waiting; do
        check="$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')"
        [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q "\"$name\"" && return 0
        kill -0 "$WM_PID" 2>/dev/null || fail "the window manager did not start: $(cat "${E2E_OUT_DIR}/wm.log")"
        sleep 0.05
    done
    fail "the window manager does not manage the display"
}

# Closes the game's window through the window manager, as a player does: its
# close command (Ctrl+Alt+Escape in evilwm) with the pointer over the window,
# which sends the window WM_DELETE_WINDOW.
e2e_close_window() {
    xdotool mousemove --window "$WID" 20 20
    sleep 0.05
    xdotool key ctrl+alt+Escape
}

# Prints the window's "X Y WIDTH HEIGHT" on the screen, its inside without a
# window manager's frame (xdotool's position counts a frame's title bar twice).
e2e_window_geometry() {
    xwininfo -id "$WID" | awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }'
}

# Waits until the window's geometry reads "X Y WIDTH HEIGHT".
e2e_wait_geometry() {
    e2e_wait_start
    while e2e_waiting; do
        [ "$(e2e_window_geometry)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the window lies at $(e2e_window_geometry), expected $1"
}

# Prints the screen rectangle "WxH+X+Y" that pixels of colour RRGGBB span in
# screenshot <name>, or nothing when there are none.
e2e_extent() {
    convert "${E2E_OUT_DIR}/$1.png" -fill black +opaque "#$2" -format '%@' info: 2>/dev/null |
        grep -v '^0x0' || true
}

# The held clock of the test build's program: a game started after this runs
# on a clock that stands still until the test grants it ticks (e2e_ticks),
# and says on stderr when it waits for one ("clock-wait K"), which key it took
# in ("key C S") and when it saw the player look away ("look-away").
E2E_CLOCK_FD=""
e2e_hold_clock() {
    [ -n "${SNAKE_HOOKED_BIN:-}" ] ||
        fail "SNAKE_HOOKED_BIN is not set: the held clock needs the test build's program (build/snake_hooked)"
    mkdir -p "$E2E_OUT_DIR"
    local fifo="${E2E_OUT_DIR}/clock.fifo"
    rm -f "$fifo"
    mkfifo "$fifo" || fail "cannot make the clock's FIFO $fifo"
    exec {E2E_CLOCK_FD}<>"$fifo"
    export SNAKE_TEST_CLOCK="$fifo"
    SNAKE_BIN="$SNAKE_HOOKED_BIN"
}

# How many lines of the game's stderr match the extended regex $1.
e2e_trace_count() {
    grep -cE -- "$1" "${E2E_OUT_DIR}/stderr.txt"
}

# Waits until at least $2 lines of the game's stderr match the extended regex
# $1; $3 says what the test waited for, for the failure's first line.
e2e_wait_trace() {
    local pattern="$1" count="$2" what="$3"
    e2e_wait_start
    while e2e_waiting; do
        [ "$(e2e_trace_count "$pattern")" -ge "$count" ] && return 0
        kill -0 "$SNAKE_PID" 2>/dev/null ||
            fail "$what: the game ended first; its last lines: $(tail -n 5 "${E2E_OUT_DIR}/stderr.txt" | tr '\n' '|')"
        sleep 0.01
    done
    fail "$what: the game hangs (no '$pattern' line number $count); its last lines: $(tail -n 5 "${E2E_OUT_DIR}/stderr.txt" | tr '\n' '|')"
}

# The tick the held clock waits at now (the last "clock-wait K"), 0 before
# the first.
e2e_tick() {
    grep -E '^clock-wait [0-9]+$' "${E2E_OUT_DIR}/stderr.txt" | tail -n 1 | awk '{ print $2 + 0 } END { if (NR == 0) print 0 }'
}

# Grants $1 ticks without waiting for anything: for the tick after which the
# game waits for a key (a pause, Game Over).
e2e_grant() {
    [ -n "$E2E_CLOCK_FD" ] || fail "e2e_grant: the clock is not held (e2e_hold_clock)"
    printf '%d\n' "$1" >&"$E2E_CLOCK_FD"
}

# Grants $1 ticks and waits until the game waits at the tick after them, its
# frame shown; $2 says what for. A game that pauses or ends instead never
# gets there: that is the failure.
e2e_ticks() {
    local at
    at="$(e2e_tick)"
    [ "$at" -gt 0 ] || fail "${2:-ticks}: the game has not started its ticks"
    e2e_grant "$1"
    e2e_wait_trace "^clock-wait $((at + $1))\$" 1 "${2:-ticks}: waiting for tick $((at + $1)) after $1 more"
}

# Types key $1 and waits until the game has taken it into its queue; $2 says
# what for.
e2e_key_taken() {
    local before
    before="$(e2e_trace_count '^key [0-9]+ [0-9]+$')"
    e2e_keys "$1"
    e2e_wait_trace '^key [0-9]+ [0-9]+$' $((before + 1)) "${2:-key $1}: waiting for the game to take it in"
}

# Ends the game in progress on the held clock with Esc, leaves the menu by
# its last item (Exit) and waits for the program's end: a clean one that
# kept the game's run in last-run.txt.
e2e_quit_keeping_run() {
    e2e_key_taken Escape
    e2e_grant 1
    e2e_wait_menu menu-after
    e2e_keys Up
    e2e_end_key Return
    e2e_wait_exit
    [ "$EXIT_STATUS" = 0 ] || fail "the game's exit status $EXIT_STATUS"
    [ -s last-run.txt ] || fail "no last-run.txt after the game"
}

# Waits until the game has seen the player look away $1 times in all (count
# them before with e2e_trace_count '^look-away$').
e2e_wait_look_away() {
    e2e_wait_trace '^look-away$' "$1" "the game seeing the player look away"
}

# Runs COMMAND... every 20 ms until it succeeds, for at most LIMIT seconds: a
# bound that only a hang reaches, never a measure of speed. False when it
# never succeeded. Usage: e2e_wait_for LIMIT COMMAND...
e2e_wait_for() {
    local until=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$until" ] || return 1
        sleep 0.02
    done
}

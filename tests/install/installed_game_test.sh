#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed `snake`
# command twice in a real window under Xvfb, with a fresh HOME that has a
# blank: the first run fills the game directory, the second keeps its changes.
# Usage: installed_game_test.sh BUILD_DIR SOURCE_DIR. Exit 77: no Xvfb here.
set -u
build=$1 source=$2
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/check.sh"

# The installed tree.
prefix="$work/prefix"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    check "cmake --install succeeds" false
    finish
fi
shipped=("settings.dat" "high sco.txt" "help.txt" "labirint.dat")
check "the launcher is bin/snake" test -x "$prefix/bin/snake"
check "the launcher names its paths" \
    grep -qF "$prefix/libexec/snake/snake" "$prefix/bin/snake"
check "the program is libexec/snake/snake" test -x "$prefix/libexec/snake/snake"
for f in "${shipped[@]}"; do
    check "share/snake/$f is the shipped one" cmp -s "$source/data/$f" "$prefix/share/snake/$f"
done
for f in share/applications/snake.desktop share/man/man6/snake.6 share/doc/snake/ACKNOWLEDGEMENTS \
    share/icons/hicolor/{32x32,64x64,128x128}/apps/snake.png; do
    check "$f is installed" test -s "$prefix/$f"
done

# One X server for both runs, on a display number it picks itself.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
if [ ! -s "$work/display" ]; then
    cat "$work/xvfb.log" >&2
    check "Xvfb starts" false
    finish
fi
display=:$(head -n 1 "$work/display")

home="$work/home of a player"
game="$home/.local/share/snake"
mkdir -p "$home"

# play: runs the installed command until the main menu's Esc ends it; sets
# $status and checks where the game ran while its window was up.
play() {
    env -i PATH="$PATH" HOME="$home" DISPLAY="$display" "$prefix/bin/snake" \
        >"$work/game.log" 2>&1 &
    local pid=$! window="" _
    window=$(DISPLAY=$display timeout 10 xdotool search --sync --name '^Snake$' | head -n 1)
    check "the game's window opens" test -n "$window"
    check "the game runs in its directory" test "$(readlink "/proc/$pid/cwd")" = "$game"
    check "the game is the installed program" \
        test "$(readlink "/proc/$pid/exe")" = "$prefix/libexec/snake/snake"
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

# First run: the game directory is made and filled with the installed files.
play
for f in "${shipped[@]}"; do
    check "the first run copies $f" cmp -s "$prefix/share/snake/$f" "$game/$f"
done

# Second run: the player's table is kept.
printf '4242\r\n' >"$game/high sco.txt"
play
check "the second run keeps the player's score table" test "$(cat "$game/high sco.txt")" = $'4242\r'
for f in "${shipped[@]}"; do
    check "playing leaves the installed $f alone" cmp -s "$source/data/$f" "$prefix/share/snake/$f"
done
finish

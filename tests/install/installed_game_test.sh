#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed `snake`
# command twice in a real window under Xvfb, with a fresh HOME that has a
# blank: the first run fills the game directory, the second keeps its changes.
# Usage: installed_game_test.sh BUILD_DIR SOURCE_DIR. Exit 77: no Xvfb,
# xdotool or ImageMagick here.
set -u
build=$1 source=$2
for tool in Xvfb xdotool import convert identify; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
cleanup() {
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/check.sh"
source "$(dirname "$0")/window.sh"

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
for f in share/applications/snake.desktop share/man/man6/snake.6 share/doc/snake/copyright \
    share/doc/snake/changelog share/metainfo/org.example.snake.metainfo.xml \
    share/icons/hicolor/{32x32,64x64,128x128}/apps/snake.png; do
    check "$f is installed" test -s "$prefix/$f"
done

# One X server for both runs.
start_xvfb || finish

home="$work/home of a player"
game="$home/.local/share/snake"
mkdir -p "$home"
run_installed() {
    play "$game" "$prefix/libexec/snake/snake" \
        env -i PATH="$PATH" HOME="$home" DISPLAY="$display" "$prefix/bin/snake"
}

# First run: the game directory is made and filled with the installed files.
run_installed
for f in "${shipped[@]}"; do
    check "the first run copies $f" cmp -s "$prefix/share/snake/$f" "$game/$f"
done

# Second run: the player's table is kept.
printf '4242\r\n' >"$game/high sco.txt"
run_installed
check "the second run keeps the player's score table" test "$(cat "$game/high sco.txt")" = $'4242\r'
for f in "${shipped[@]}"; do
    check "playing leaves the installed $f alone" cmp -s "$source/data/$f" "$prefix/share/snake/$f"
done
finish

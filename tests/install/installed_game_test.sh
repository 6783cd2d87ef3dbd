#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed `wriggle`
# command twice in a real window under Xvfb, with a fresh HOME that has a
# blank: the first run fills the game directory, the second keeps its changes;
# then once with no desktop session at all, where the game's own report
# follows the command's hint.
# Usage: installed_game_test.sh BUILD_DIR SOURCE_DIR VERSION. Exit 77: no
# Xvfb, xdotool or ImageMagick here.
set -u
build=$1 source=$2 version=$3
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
check "the launcher is bin/wriggle" test -x "$prefix/bin/wriggle"
check "the launcher names its paths" \
    grep -qF "$prefix/libexec/wriggle/wriggle" "$prefix/bin/wriggle"
check "the program is libexec/wriggle/wriggle" test -x "$prefix/libexec/wriggle/wriggle"
check "the directory program is libexec/wriggle/wriggle-dir" test -x "$prefix/libexec/wriggle/wriggle-dir"
check "the launcher names the directory program" \
    grep -qF "$prefix/libexec/wriggle/wriggle-dir" "$prefix/bin/wriggle"
check "the installed launcher's --version is wriggle $version" \
    test "$(env -i PATH="$PATH" "$prefix/bin/wriggle" --version)" = "wriggle $version"
for f in "${shipped[@]}"; do
    check "share/wriggle/$f is the shipped one" cmp -s "$source/data/$f" "$prefix/share/wriggle/$f"
done
for f in share/applications/wriggle.desktop share/man/man6/wriggle.6 share/doc/wriggle/copyright \
    share/doc/wriggle/changelog share/metainfo/org.example.wriggle.metainfo.xml \
    share/icons/hicolor/{32x32,64x64,128x128}/apps/wriggle.png; do
    check "$f is installed" test -s "$prefix/$f"
done
check "the README is installed" cmp -s "$source/README.md" "$prefix/share/doc/wriggle/README.md"
check "nothing is installed under the name snake" test -z "$(find "$prefix" -name '*snake*' -print)"

# One X server for both runs.
start_xvfb || finish

home="$work/home of a player"
game="$home/.local/share/wriggle"
mkdir -p "$home"
run_installed() {
    play "$game" "$prefix/libexec/wriggle/wriggle" \
        env -i PATH="$PATH" HOME="$home" DISPLAY="$display" "$prefix/bin/wriggle"
}

# First run: the game directory is made and filled with the installed files.
run_installed
for f in "${shipped[@]}"; do
    check "the first run copies $f" cmp -s "$prefix/share/wriggle/$f" "$game/$f"
done

# Second run: the player's table is kept.
printf '4242\r\n' >"$game/high sco.txt"
run_installed
check "the second run keeps the player's score table" test "$(cat "$game/high sco.txt")" = $'4242\r'
for f in "${shipped[@]}"; do
    check "playing leaves the installed $f alone" cmp -s "$source/data/$f" "$prefix/share/wriggle/$f"
done
stop_xvfb

# No desktop session: the command's one line, then the game's own report
# without a line end; Enter ends it with status 0 as always.
printf '\n' | env -i PATH="$PATH" HOME="$home" timeout 20 "$prefix/bin/wriggle" >"$work/out" 2>"$work/err"
status=$?
check "without a session the game ends with 0 after Enter (got $status)" test "$status" -eq 0
check "without a session the hint and the game's report are all of standard error: $(cat "$work/err")" \
    cmp -s "$work/err" <(printf '%s\n%s' \
        "wriggle: no desktop session found (neither DISPLAY nor WAYLAND_DISPLAY is set)" \
        "Graphics hardware not detected")
check "without a session nothing goes to standard output" test ! -s "$work/out"
finish

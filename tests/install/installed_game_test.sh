#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed `wriggle`
# command twice in a real window under Xvfb, with a fresh HOME that has a
# blank: the first run fills the game directory, the second keeps its changes;
# then `wriggle --daily` played to its end, which leaves the run of the day,
# and that run sent on and played back with `wriggle --replay`, writing
# nothing, and a cut copy of it refused; then once with no desktop session at
# all, where the game's own report follows the command's hint.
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
check "the replay program is libexec/wriggle/wriggle-replay" test -x "$prefix/libexec/wriggle/wriggle-replay"
check "the launcher names the replay program" \
    grep -qF "$prefix/libexec/wriggle/wriggle-replay" "$prefix/bin/wriggle"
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

# The game of the day, from the command: the replay program in the game
# directory. Left at once turns the snake into its own body (a slow machine
# may let it meet a wall first: "Game Over" all the same); Enter after "Game
# Over" puts the score into daily.txt and shows the day's table, which Esc
# ends with 0. The player's own table is not touched.
replay_program="$prefix/libexec/wriggle/wriggle-replay"
table=$(sha256sum "$game/high sco.txt")
open_window "$game" "$replay_program" \
    env -i PATH="$PATH" HOME="$home" DISPLAY="$display" "$prefix/bin/wriggle" --daily
check "the game of the day shows its board" window_shows "$work/daily-board.png" 10 10 400 320 55FF55
window_key Left
check "the game of the day shows Game Over" window_shows "$work/daily-over.png" 260 280 144 16 FFFFFF
# Enter again every two seconds, a minute at most (only a hang takes that).
for _ in $(seq 30); do
    [ -e "$game/daily.txt" ] && break
    window_key Return
    for _ in $(seq 20); do [ -e "$game/daily.txt" ] && break 2; sleep 0.1; done
done
check "Enter after the game of the day writes daily.txt" test -s "$game/daily.txt"
end_with Escape
check "the game of the day ends with 0 (got $status: $(cat "$work/game.log"))" test "$status" -eq 0
day=$(head -n 1 "$game/daily.txt" | tr -d '\r')
check "daily.txt is of a day of this run (its first line '$day')" \
    test "$day" = "$(date -u +%F)" -o "$day" = "$(date -u -d '-1 day' +%F)"
check "the game of the day leaves the player's score table alone" \
    test "$(sha256sum "$game/high sco.txt")" = "$table"
check "the game of the day leaves its run" test -s "$game/last-run.txt"

# Its run, sent on to another place and named from there: the replay program
# plays it in the game directory to "Game Over" again; Enter ends it with 0
# and the game directory is as it was.
cp "$game/last-run.txt" "$work/sent run.txt"
before=$(cd "$game" && sha256sum -- *)
open_window "$game" "$replay_program" \
    sh -c 'cd "$1" && shift && exec "$@"' sh "$work" \
    env -i PATH="$PATH" HOME="$home" DISPLAY="$display" "$prefix/bin/wriggle" --replay "sent run.txt"
check "the replay shows Game Over" window_shows "$work/replay-over.png" 260 280 144 16 FFFFFF
end_with Return
check "the replay ends with 0 (got $status: $(cat "$work/game.log"))" test "$status" -eq 0
check "the replay writes nothing in the game directory" test "$(cd "$game" && sha256sum -- *)" = "$before"

# A cut run is refused in one sentence with 1, and nothing is written.
head -c 12 "$work/sent run.txt" >"$work/cut run.txt"
env -i PATH="$PATH" HOME="$home" DISPLAY="$display" timeout 20 "$prefix/bin/wriggle" --replay "$work/cut run.txt" \
    >"$work/out" 2>"$work/err"
status=$?
check "a cut run is refused with 1 (got $status)" test "$status" -eq 1
check "a cut run is refused in one sentence: $(cat "$work/err")" \
    test "$(wc -l <"$work/err")" -eq 1 -a -n "$(grep 'cut short' "$work/err")"
check "a cut run writes nothing in the game directory" test "$(cd "$game" && sha256sum -- *)" = "$before"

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

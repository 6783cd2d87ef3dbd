#!/usr/bin/env bash
# The installed Debian package as a player meets it, beside Debian's bsdgames,
# then its removal. Run as root after `apt-get install bsdgames`, then
# `apt-get install ./build/wriggle_*.deb` and `scripts/install-deps installed`:
# makes a scratch ordinary user with a game directory of an earlier build
# (~/.local/share/snake), runs bsdgames' `snake` in a terminal and `wriggle`
# from that user's login shell under Xvfb (the main menu shows in the stroke
# fonts of hershey-fonts-data, the old directory is taken over and filled),
# then runs `apt-get remove wriggle` and checks that no file of the package is
# left, while the player's own files and bsdgames stay.
# Usage: installed_package_check.sh
set -u
fail_early() {
    echo "installed_package_check.sh: $1" >&2
    exit 2
}
[ "$(id -u)" -eq 0 ] || fail_early "run it as root"
for package in bsdgames wriggle; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -qx 'install ok installed' ||
        fail_early "the $package package is not installed"
done
for tool in Xvfb xdotool import convert identify useradd userdel runuser script; do
    command -v "$tool" >/dev/null || fail_early "$tool is missing: run scripts/install-deps installed"
done
player=wriggle-player
getent passwd "$player" >/dev/null && fail_early "a user $player exists already"

work=$(mktemp -d)
cleanup() {
    stop_xvfb
    userdel -r "$player" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/check.sh"
source "$(dirname "$0")/window.sh"

echo "wriggle $(dpkg-query -W -f='${Version}' wriggle) is installed with: $(dpkg-query -W -f='${Depends}' wriggle)"
echo "beside bsdgames $(dpkg-query -W -f='${Version}' bsdgames)"
useradd -m -s /bin/sh "$player"
home=$(getent passwd "$player" | cut -d: -f6)
game="$home/.local/share/wriggle"
shipped=("settings.dat" "high sco.txt" "help.txt" "labirint.dat")

# The player's login shell finds both commands in /usr/games, each from its
# own package; the fonts come from theirs.
check "wriggle is /usr/games/wriggle on the player's PATH" \
    test "$(runuser -l "$player" -c 'command -v wriggle')" = /usr/games/wriggle
check "snake is /usr/games/snake on the player's PATH" \
    test "$(runuser -l "$player" -c 'command -v snake')" = /usr/games/snake
for owned_by in snake:bsdgames wriggle:wriggle; do
    check "/usr/games/${owned_by%:*} is ${owned_by#*:}'s" \
        test "$(dpkg -S "/usr/games/${owned_by%:*}" | cut -d: -f1)" = "${owned_by#*:}"
done
for font in gothiceng futural; do
    check "$font.jhf is hershey-fonts-data's" \
        test "$(dpkg -S "/usr/share/hershey-fonts/$font.jhf" 2>/dev/null | cut -d: -f1)" = hershey-fonts-data
done

# bsdgames' snake in the player's terminal: q ends it with its count of moves.
(sleep 1; printf q) | runuser -l "$player" -c "TERM=xterm timeout 20 script -qec snake /dev/null" \
    >"$work/bsd.log" 2>&1
status=$?
check "bsdgames' snake ends with 0 (got $status)" test "$status" -eq 0
check "bsdgames' snake played: $(tr -cd '[:print:]' <"$work/bsd.log" | grep -o 'You made.*' || echo nothing)" \
    grep -q "You made [0-9]* moves" "$work/bsd.log"

# The player's scores from an earlier build, under the old directory name.
runuser -l "$player" -c "mkdir -p ~/.local/share/snake && printf '999\r\n' >~/.local/share/snake/'high sco.txt'"

# The first run, as the player: the main menu, the old directory taken over
# and filled.
start_xvfb || finish
play "$game" /usr/libexec/wriggle/wriggle runuser -l "$player" -c "DISPLAY=$display exec wriggle"
check "the old game directory is taken over" test ! -e "$home/.local/share/snake"
check "the player's old score table is kept" test "$(cat "$game/high sco.txt")" = $'999\r'
for f in "${shipped[@]}"; do
    [ "$f" = "high sco.txt" ] ||
        check "the first run copies $f" cmp -s "/usr/share/games/wriggle/$f" "$game/$f"
    check "$f is the player's" test "$(stat -c %U "$game/$f")" = "$player"
done
check "the fonts are not copied" test -z "$(find "$game" -name '*.jhf')"
stop_xvfb

# Removal: every file of the package goes, and its own directories with them;
# the player's game directory is the player's and stays.
mapfile -t owned < <(dpkg -L wriggle)
files=() dirs=()
for path in "${owned[@]}"; do
    if [ -d "$path" ]; then
        case $path in *wriggle*) dirs+=("$path") ;; esac
    elif [ -e "$path" ] || [ -h "$path" ]; then
        files+=("$path")
    fi
done
echo "the package has ${#files[@]} files; its own directories: ${dirs[*]}"
check "the package lists its files" test "${#files[@]}" -gt 10
if ! DEBIAN_FRONTEND=noninteractive apt-get remove -y wriggle >"$work/remove.log" 2>&1; then
    cat "$work/remove.log" >&2
    check "apt-get remove wriggle succeeds" false
fi
state=$(dpkg-query -W -f='${db:Status-Status}' wriggle 2>/dev/null)
check "wriggle is no longer installed (${state:-unknown to dpkg})" test -z "$state" -o "$state" = not-installed
check "bsdgames stays" test "$(dpkg-query -W -f='${db:Status-Status}' bsdgames)" = installed
check "bsdgames' snake stays" test -x /usr/games/snake
for path in "${files[@]}" "${dirs[@]}"; do
    check "$path is gone" test ! -e "$path" -a ! -h "$path"
done
for f in "${shipped[@]}"; do
    check "the player's $f stays" test -f "$game/$f"
done
finish

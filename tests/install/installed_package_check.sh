#!/usr/bin/env bash
# The installed Debian package as a player meets it, then its removal. Run as
# root after `apt-get install ./build/snake_*.deb` and `scripts/install-deps
# installed`: makes a scratch ordinary user, runs `snake` from that user's
# login shell under Xvfb (the main menu shows in the stroke fonts of
# hershey-fonts-data, the user's game directory is filled), then runs
# `apt-get remove snake` and checks that no file of the package is left,
# while the player's own files stay. Usage: installed_package_check.sh
set -u
fail_early() {
    echo "installed_package_check.sh: $1" >&2
    exit 2
}
[ "$(id -u)" -eq 0 ] || fail_early "run it as root"
dpkg-query -W -f='${Status}' snake 2>/dev/null | grep -qx 'install ok installed' ||
    fail_early "the snake package is not installed"
for tool in Xvfb xdotool import convert identify useradd userdel runuser; do
    command -v "$tool" >/dev/null || fail_early "$tool is missing: run scripts/install-deps installed"
done
player=snake-player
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

echo "snake $(dpkg-query -W -f='${Version}' snake) is installed with: $(dpkg-query -W -f='${Depends}' snake)"
useradd -m -s /bin/sh "$player"
home=$(getent passwd "$player" | cut -d: -f6)
game="$home/.local/share/snake"
shipped=("settings.dat" "high sco.txt" "help.txt" "labirint.dat")

# The player's login shell finds the command in /usr/games; the fonts come
# from their own package.
check "snake is /usr/games/snake on the player's PATH" \
    test "$(runuser -l "$player" -c 'command -v snake')" = /usr/games/snake
for font in gothiceng futural; do
    check "$font.jhf is hershey-fonts-data's" \
        test "$(dpkg -S "/usr/share/hershey-fonts/$font.jhf" 2>/dev/null | cut -d: -f1)" = hershey-fonts-data
done

# The first run, as the player: the main menu, and the game directory filled.
start_xvfb || finish
play "$game" /usr/libexec/snake/snake runuser -l "$player" -c "DISPLAY=$display exec snake"
for f in "${shipped[@]}"; do
    check "the first run copies $f" cmp -s "/usr/share/games/snake/$f" "$game/$f"
    check "$f is the player's" test "$(stat -c %U "$game/$f")" = "$player"
done
check "the fonts are not copied" test -z "$(find "$game" -name '*.jhf')"
stop_xvfb

# Removal: every file of the package goes, and its own directories with them;
# the player's game directory is the player's and stays.
mapfile -t owned < <(dpkg -L snake)
files=() dirs=()
for path in "${owned[@]}"; do
    if [ -d "$path" ]; then
        case $path in *snake*) dirs+=("$path") ;; esac
    elif [ -e "$path" ] || [ -h "$path" ]; then
        files+=("$path")
    fi
done
echo "the package has ${#files[@]} files; its own directories: ${dirs[*]}"
check "the package lists its files" test "${#files[@]}" -gt 10
if ! DEBIAN_FRONTEND=noninteractive apt-get remove -y snake >"$work/remove.log" 2>&1; then
    cat "$work/remove.log" >&2
    check "apt-get remove snake succeeds" false
fi
state=$(dpkg-query -W -f='${db:Status-Status}' snake 2>/dev/null)
check "snake is no longer installed (${state:-unknown to dpkg})" test -z "$state" -o "$state" = not-installed
for path in "${files[@]}" "${dirs[@]}"; do
    check "$path is gone" test ! -e "$path" -a ! -h "$path"
done
for f in "${shipped[@]}"; do
    check "the player's $f stays" test -f "$game/$f"
done
finish

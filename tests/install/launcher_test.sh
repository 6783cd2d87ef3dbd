#!/usr/bin/env bash
# The launcher's own logic, run by the system's POSIX shell with a stand-in
# game program: where the game directory goes, what is copied into it and
# what is never replaced, the directory the game runs in, its exit status
# and the failures. Usage: launcher_test.sh LAUNCHER_SCRIPT
set -u
launcher=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

source "$(dirname "$0")/check.sh"

# The shipped data: the game's four files, one name with a blank.
data="$work/share dir/snake"
mkdir -p "$data"
printf '\001\005' >"$data/settings.dat"
printf '100\r\n90\r\n80\r\n' >"$data/high sco.txt"
printf 'Help line\r\n' >"$data/help.txt"
head -c 400 /dev/zero >"$data/labirint.dat"
shipped=("settings.dat" "high sco.txt" "help.txt" "labirint.dat")

# The stand-in records where it ran and ends with STANDIN_STATUS.
standin="$work/bin dir/game"
mkdir -p "${standin%/*}"
cat >"$standin" <<'EOF'
#!/bin/sh
pwd >"$STANDIN_LOG"
exit "${STANDIN_STATUS:-0}"
EOF
chmod +x "$standin"

# run HOME XDG_DATA_HOME [PROGRAM]: runs the launcher in $RUN_IN (default the
# work directory); sets $status and $out.
run() {
    out=$(cd "${RUN_IN:-$work}" && env -i PATH="$PATH" ${1:+HOME="$1"} ${2:+XDG_DATA_HOME="$2"} \
        SNAKE_PROGRAM="${3:-$standin}" SNAKE_DATA="$data" STANDIN_LOG="$work/ran-in" \
        STANDIN_STATUS="${STANDIN_STATUS:-0}" sh "$launcher" 2>&1)
    status=$?
}
same_as_shipped() {  # same_as_shipped DIR
    local f
    for f in "${shipped[@]}"; do cmp -s "$data/$f" "$1/$f" || return 1; done
}

# First run in a HOME with blanks: the directory is made and filled, the game
# runs inside it and its status comes back.
home="$work/home of a player"
game="$home/.local/share/snake"
mkdir -p "$home"
STANDIN_STATUS=7 run "$home" ""
check "the game's status is the launcher's (got $status: $out)" test "$status" -eq 7
check "the game directory is made" test -d "$game"
check "every shipped file is copied unchanged" same_as_shipped "$game"
check "the game runs in its directory" test "$(cat "$work/ran-in")" = "$game"
check "no scratch copies are left" test -z "$(find "$game" -name '.*' -print)"

# Second run: a changed score table and settings stay; a deleted file returns.
printf '999\r\n' >"$game/high sco.txt"
printf '\002\011' >"$game/settings.dat"
rm "$game/help.txt"
run "$home" ""
check "a second run succeeds (got $status: $out)" test "$status" -eq 0
check "the player's score table is kept" test "$(cat "$game/high sco.txt")" = $'999\r'
check "the player's settings are kept" cmp -s "$game/settings.dat" <(printf '\002\011')
check "a deleted file is copied again" cmp -s "$data/help.txt" "$game/help.txt"

# A dangling link in the game directory is the player's, not replaced.
ln -s "$work/nowhere" "$game/help.txt.link"
cp "$data/help.txt" "$data/help.txt.link"
run "$home" ""
check "a dangling link is left alone" test -h "$game/help.txt.link"
rm "$data/help.txt.link"

# XDG_DATA_HOME, with a blank, takes precedence over HOME; a relative one is
# ignored.
xdg="$work/xdg data"
run "$home/none" "$xdg"
check "XDG_DATA_HOME is used (got $status: $out)" same_as_shipped "$xdg/snake"
check "HOME is not touched when XDG_DATA_HOME is set" test ! -e "$home/none"
run "$home" "relative/xdg"
check "a relative XDG_DATA_HOME is ignored" test "$(cat "$work/ran-in")" = "$game"
check "a relative XDG_DATA_HOME makes nothing" test ! -e "$work/relative"

# A shipped file without write permission arrives writable for the player,
# since the game opens its settings for reading and writing.
chmod 444 "$data/settings.dat"
fresh="$work/fresh home"
mkdir -p "$fresh"
run "$fresh" ""
check "a read-only shipped file is copied writable" \
    test -n "$(find "$fresh/.local/share/snake/settings.dat" -perm -u+w)"
chmod 644 "$data/settings.dat"

# A relative program path still names the program after the change of directory.
RUN_IN=${standin%/*} run "$home" "" game
check "a relative program path works (got $status: $out)" test "$status" -eq 0

# Failures: each ends with status 1 and says what went wrong; the game never runs.
rm -f "$work/ran-in"
run "" ""
check "no HOME fails with 1 (got $status)" test "$status" -eq 1
check "no HOME is explained ($out)" grep -q 'HOME is not an absolute path' <<<"$out"

blocked="$work/blocked home"
mkdir -p "$blocked/.local"
printf 'a file' >"$blocked/.local/share"
run "$blocked" ""
check "an impossible directory fails with 1 (got $status)" test "$status" -eq 1
check "an impossible directory is explained ($out)" \
    grep -q "cannot create the game directory '$blocked/.local/share/snake'" <<<"$out"

run "$home" "" "$work/no such program"
check "a missing program fails with 1 (got $status)" test "$status" -eq 1
check "a missing program is explained ($out)" grep -q "the game program .* is missing" <<<"$out"

if [ "$(id -u)" -ne 0 ]; then
    locked="$work/locked home"
    mkdir -p "$locked/.local/share/snake"
    chmod 555 "$locked/.local/share/snake"
    run "$locked" ""
    check "a failed copy fails with 1 (got $status)" test "$status" -eq 1
    check "a failed copy is explained ($out)" grep -q "cannot copy" <<<"$out"
fi
check "the game never ran on a failure" test ! -e "$work/ran-in"

finish

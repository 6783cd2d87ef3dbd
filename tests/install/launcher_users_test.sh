#!/usr/bin/env bash
# The launcher as ordinary users of one machine, made for the test: a player
# whose old directory cannot be renamed or whose game directory refuses a
# copy, and a player whose XDG_DATA_HOME is shared (mode 1777) with another
# user who toggles a link at the game directory's name in a loop while the
# player launches, once to a private directory of the player's and once, on
# the first run that takes over the old directory, to a directory of the
# other user's that the player may write to (also where the file system has
# no rename that replaces nothing). Every launch is checked: the game runs
# only in the player's own game directory, or the launch is refused; the
# player's private directory is never touched and the old directory never
# moves into the other user's.
# Usage: launcher_users_test.sh LAUNCHER_SCRIPT DIR_PROGRAM NO_RENAME_SHIM [ROUNDS]
# Exit 77: not root, or no useradd or setpriv.
set -u
launcher=$1 dir_program=$2 shim=$3 rounds=${4:-100}
for file in "$launcher" "$dir_program" "$shim"; do
    [ -f "$file" ] || { echo "launcher_users_test.sh: there is no $file" >&2; exit 2; }
done
[ "$(id -u)" -eq 0 ] || { echo "SKIP: making the users needs root"; exit 77; }
for tool in useradd userdel setpriv perl; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

source "$(dirname "$0")/check.sh"

# The player and the other user, named after this process so that tests run
# side by side do not meet; useradd is tried again while another one holds
# the lock on the user database.
player=wrgp$$ other=wrgo$$
made_users=() toggler_pid=""
work=$(mktemp -d)
cleanup() {
    local user
    [ -n "$toggler_pid" ] && kill "$toggler_pid" 2>/dev/null && wait "$toggler_pid"
    for user in "${made_users[@]}"; do userdel "$user" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
for user in "$player" "$other"; do
    for _ in $(seq 50); do
        useradd --no-create-home --shell /usr/sbin/nologin "$user" 2>"$work/useradd.log" && break
        sleep 0.1
    done
    if ! id "$user" >/dev/null 2>&1; then
        cat "$work/useradd.log" >&2
        check "useradd $user" false
        finish
    fi
    made_users+=("$user")
done
as() {  # as USER COMMAND...: runs the command as that user, with that user's groups
    local user=$1
    shift
    setpriv --reuid="$user" --regid="$user" --init-groups -- "$@"
}

# Everything the users need, readable by them: the launcher, its directory
# program, the stand-in game and the shipped data, all root's.
chmod 755 "$work"
mkdir -p "$work/bin" "$work/data" "$work/control"
cp "$launcher" "$work/bin/wriggle.sh"
cp "$dir_program" "$work/bin/wriggle-dir"
cp "$shim" "$work/bin/no_rename_shim.so"
shim="$work/bin/no_rename_shim.so"
printf '\001\005' >"$work/data/settings.dat"
printf '100\r\n90\r\n' >"$work/data/high sco.txt"
printf 'Help line\r\n' >"$work/data/help.txt"
head -c 400 /dev/zero >"$work/data/labirint.dat"
# The stand-in records the device and inode of the directory it runs in and
# then, as a game over does, deletes temp.txt there.
cat >"$work/bin/game" <<'EOF'
#!/bin/sh
stat -c '%d:%i' . >"$STANDIN_LOG"
rm -f temp.txt
EOF
chmod 755 "$work/bin/game"
chmod 1777 "$work/control"
mkdir -p "$work/player" "$work/other"
chown "$player:$player" "$work/player"
chown "$other:$other" "$work/other"
logs="$work/player/logs"
as "$player" mkdir -m 700 "$logs"

# launch XDG_DATA_HOME LOG [HOME]: the player runs the launcher, with $PRELOAD
# preloaded where it is set; sets $status and $out (standard error).
launch() {
    as "$player" env -i PATH="$PATH" XDG_DATA_HOME="$1" ${3:+HOME="$3"} DISPLAY=:99 \
        SNAKE_PROGRAM="$work/bin/game" SNAKE_DATA="$work/data" \
        SNAKE_DIR_PROGRAM="$work/bin/wriggle-dir" STANDIN_LOG="$2" ${PRELOAD:+LD_PRELOAD="$PRELOAD"} \
        sh "$work/bin/wriggle.sh" >/dev/null 2>"$work/stderr"
    status=$?
    out=$(cat "$work/stderr")
}
identity() { stat -c '%d:%i' "$1"; }  # identity PATH: the device and inode it names
same_data() {  # same_data DIR [KEPT]: the shipped files are in DIR, but for the player's KEPT
    local f
    for f in "$work/data"/*; do
        [ "${f##*/}" = "${2-}" ] || cmp -s "$f" "$1/${f##*/}" || return 1
    done
}

# An old directory whose parent the player may not write is played in where
# it is, with its table, and is given the missing files.
stuck="$work/player/stuck"
as "$player" mkdir -p "$stuck/snake"
as "$player" sh -c "printf '600\r\n' >'$stuck/snake/high sco.txt'"
chmod 555 "$stuck"
launch "$stuck" "$logs/stuck"
check "an old directory that cannot be renamed is played in (got $status: $out)" \
    test "$status" -eq 0 -a "$(cat "$logs/stuck" 2>/dev/null)" = "$(identity "$stuck/snake")"
check "an old directory used in place keeps the player's table" \
    test "$(cat "$stuck/snake/high sco.txt")" = $'600\r'
check "an old directory used in place gets the missing files" cmp -s "$work/data/help.txt" "$stuck/snake/help.txt"
check "no new directory is made beside it" test ! -e "$stuck/wriggle"

# A game directory the player may not write refuses the copy; the game never runs.
locked="$work/player/locked"
as "$player" mkdir -p "$locked/wriggle"
chmod 555 "$locked/wriggle"
launch "$locked" "$logs/locked"
check "a failed copy fails with 1 (got $status)" test "$status" -eq 1
check "a failed copy is explained ($out)" test "$out" = \
    "wriggle: cannot copy 'help.txt' into the game directory '$locked/wriggle'"
check "the game never runs after a failed copy" test ! -e "$logs/locked"

# The other user's toggler: makes the link LINK -> TARGET, holds it for
# 300 us, removes it, and after 100 us makes it again, until the file STOP
# appears or LIMIT turns have passed; READY appears after the first turn.
toggler="$work/bin/toggle"
cat >"$toggler" <<'EOF'
#!/usr/bin/perl
use strict;
my ($link, $target, $stop, $ready, $limit) = @ARGV;
for (my $turn = 0; $turn < $limit && !-e $stop; $turn++) {
    symlink($target, $link);
    select(undef, undef, undef, 0.0003);
    unlink($link);
    if ($turn == 0) { open(my $f, '>', $ready) or die "$ready: $!"; close($f); }
    select(undef, undef, undef, 0.0001);
}
EOF
chmod 755 "$toggler"
# race NAME LINK TARGET: starts the toggler as the other user and returns
# once it has made and removed the link once; stop_race ends it.
race() {
    as "$other" "$toggler" "$2" "$3" "$work/control/$1.stop" "$work/control/$1.ready" 1000000 &
    toggler_pid=$!
    local _
    for _ in $(seq 3000); do
        [ -e "$work/control/$1.ready" ] && return 0
        kill -0 "$toggler_pid" 2>/dev/null || break
        sleep 0.01
    done
    check "the other user's toggler starts for $1" false
    return 1
}
stop_race() {  # stop_race NAME
    touch "$work/control/$1.stop"
    wait "$toggler_pid"
    toggler_pid=""
}
refusal() {  # refusal DIR: the launcher's line for another user's link at DIR
    echo "wriggle: the game directory '$1' is a link that belongs to another user; the game does not run in it"
}

# The first run in a shared XDG_DATA_HOME while the other user points the
# game directory's name at the player's private directory, which holds a
# temp.txt of the player's. Each launch either runs in the directory it made
# there, the player's own, or refuses the other user's link.
private="$work/player/private"
as "$player" mkdir -m 700 "$private"
as "$player" sh -c "echo 'the player'\''s own' >'$private/temp.txt'"
private_id=$(identity "$private")
ran=0 refused=0
for round in $(seq "$rounds"); do
    shared="$work/shared-new-$round"
    mkdir -m 1777 "$shared"
    log="$logs/new-$round"
    race "new-$round" "$shared/wriggle" "$private" || break
    launch "$shared" "$log"
    stop_race "new-$round"
    if [ "$status" -eq 0 ] && [ -e "$log" ] && [ ! -h "$shared/wriggle" ] &&
        [ "$(stat -c %U "$shared/wriggle")" = "$player" ] &&
        [ "$(cat "$log")" = "$(identity "$shared/wriggle")" ] && same_data "$shared/wriggle"; then
        ran=$((ran + 1))
    elif [ "$status" -eq 1 ] && [ ! -e "$log" ] && [ "$out" = "$(refusal "$shared/wriggle")" ]; then
        refused=$((refused + 1))
    else
        check "launch $round ran in the player's new directory or refused the link (status $status,
$out; the game ran in $(cat "$log" 2>/dev/null || echo nothing), the private directory is $private_id)" false
    fi
    if [ "$(identity "$private")" != "$private_id" ] ||
        [ "$(ls -A "$private")" != temp.txt ] || [ "$(cat "$private/temp.txt")" != "the player's own" ]; then
        check "launch $round leaves the player's private directory alone: $(ls -A "$private")" false
        break
    fi
done
echo "new directory: $ran launches ran in the player's own directory, $refused refused the other user's link"
check "every launch ran in the player's own directory or refused ($ran + $refused of $rounds)" \
    test $((ran + refused)) -eq "$rounds"

# The first run that takes over the old directory, while the other user
# points the new name at a directory of theirs that the player may write to;
# also on a file system without a rename that replaces nothing (the shim),
# where a plain rename is used. The old directory, with the player's table,
# is afterwards at one of its two names and never in the other user's
# directory; where it was not renamed, the game may run in it where it is.
takeover_race() {  # takeover_race LABEL: $rounds launches, $PRELOAD preloaded where set
    local label=$1 ran=0 in_place=0 refused=0 round shared old_id trap_dir log
    for round in $(seq "$rounds"); do
        shared="$work/shared-$label-$round"
        mkdir -m 1777 "$shared"
        as "$player" mkdir -m 700 "$shared/snake"
        as "$player" sh -c "printf '500\r\n' >'$shared/snake/high sco.txt'"
        old_id=$(identity "$shared/snake")
        trap_dir="$work/other/$label-$round"
        as "$other" mkdir -m 777 "$trap_dir"
        log="$logs/$label-$round"
        race "$label-$round" "$shared/wriggle" "$trap_dir" || break
        launch "$shared" "$log"
        stop_race "$label-$round"
        if [ -n "$(ls -A "$trap_dir")" ]; then
            check "$label launch $round moves nothing into the other user's directory: $(ls -A "$trap_dir")" false
        elif [ "$status" -eq 0 ] && [ ! -h "$shared/wriggle" ] && [ ! -e "$shared/snake" ] &&
            [ "$(identity "$shared/wriggle")" = "$old_id" ] && [ "$(cat "$log")" = "$old_id" ] &&
            [ "$(cat "$shared/wriggle/high sco.txt")" = $'500\r' ] && same_data "$shared/wriggle" "high sco.txt"; then
            ran=$((ran + 1))
        elif [ "$status" -eq 0 ] && [ ! -e "$shared/wriggle" ] && [ "$(identity "$shared/snake")" = "$old_id" ] &&
            [ "$(cat "$log")" = "$old_id" ] && [ "$(cat "$shared/snake/high sco.txt")" = $'500\r' ] &&
            same_data "$shared/snake" "high sco.txt"; then
            in_place=$((in_place + 1))
        elif [ "$status" -eq 1 ] && [ ! -e "$log" ] && [ "$out" = "$(refusal "$shared/wriggle")" ] &&
            [ "$(identity "$shared/snake")" = "$old_id" ] && [ ! -e "$shared/wriggle" ] &&
            [ "$(cat "$shared/snake/high sco.txt")" = $'500\r' ]; then
            refused=$((refused + 1))
        else
            check "$label launch $round played in the old directory or refused the link (status $status, $out;
the game ran in $(cat "$log" 2>/dev/null || echo nothing), the old directory is $old_id; beside it: $(ls -A "$shared"))" false
        fi
    done
    echo "$label: $ran launches took the old directory over, $in_place played in it where it is," \
        "$refused refused the other user's link"
    check "every $label launch played in the old directory or refused ($ran + $in_place + $refused of $rounds)" \
        test $((ran + in_place + refused)) -eq "$rounds"
}
takeover_race takeover
PRELOAD=$shim takeover_race takeover-plain-rename
finish

#!/usr/bin/env bash
# The launcher's own logic, run by the system's POSIX shell with a stand-in
# game program: where the game directory goes, the takeover of the older
# directory name, what is copied into it and what is never replaced or written
# through, the directories it refuses, the directory the game runs in, its
# output and exit status, the hint without a desktop session, the failures,
# --help and --version, the replay program started for --replay FILE and
# --daily with its arguments, and the arguments it refuses.
# Usage: launcher_test.sh LAUNCHER_SCRIPT DIR_PROGRAM VERSION NO_RENAME_SHIM
set -u
launcher=$1 dir_program=$2 version=$3 shim=$4
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

# The launcher, its directory program and the shim, copied where the player
# of the cases run as another user can reach them: a checkout in a private
# home (root's) is closed to every other user.
tools="$work/tools"
mkdir -p "$tools"
cp "$launcher" "$tools/wriggle.sh"
cp "$dir_program" "$tools/wriggle-dir"
cp "$shim" "$tools/no_rename_shim.so"
launcher="$tools/wriggle.sh" dir_program="$tools/wriggle-dir" shim="$tools/no_rename_shim.so"

source "$(dirname "$0")/check.sh"

# The shipped data: the game's four files, one name with a blank.
data="$work/share dir/snake"
mkdir -p "$data"
printf '\001\005' >"$data/settings.dat"
printf '100\r\n90\r\n80\r\n' >"$data/high sco.txt"
printf 'Help line\r\n' >"$data/help.txt"
head -c 400 /dev/zero >"$data/labirint.dat"
shipped=("settings.dat" "high sco.txt" "help.txt" "labirint.dat")

# The stand-in records where it ran, the path it was started by and its
# arguments, one a line, and what it read from a file named by its one
# argument (as a replay program reads its run); writes a line to each of its
# outputs and ends with STANDIN_STATUS. The replay program's stand-in is a
# copy under another name.
standin="$work/bin dir/game"
replay_standin="$work/bin dir/replay"
mkdir -p "${standin%/*}"
cat >"$standin" <<'EOF'
#!/bin/sh
pwd >"$STANDIN_LOG"
echo "$$" >"$STANDIN_LOG.pid"
echo "$#" >"$STANDIN_LOG.arguments"
printf '%s\n' "$0" "$@" >"$STANDIN_LOG.argv"
if [ "$#" -eq 1 ] && [ -f "$1" ]; then cat -- "$1" >"$STANDIN_LOG.read"; fi
echo "the game's output"
echo "the game's error" >&2
exit "${STANDIN_STATUS:-0}"
EOF
chmod +x "$standin"
cp "$standin" "$replay_standin"

# The cases that need a player without root's powers run, when the test is
# root, as the system's unprivileged user nobody: `as_player` is the command
# that becomes it (empty for any other user), and `player_dir` a directory of
# its own under the work directory for its homes and the stand-in's record.
as_player=()
player_dir="$work/player"
mkdir -p "$player_dir"
if [ "$(id -u)" -eq 0 ]; then
    as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod 711 "$work"
    chown nobody:nogroup "$player_dir"
    chmod 700 "$player_dir"
fi
# Gives the player what root made at $1 (as the player itself, nothing to do).
player_owns() {
    [ "${#as_player[@]}" -eq 0 ] || chown -R nobody:nogroup "$1"
}

# run HOME XDG_DATA_HOME [PROGRAM [ARGUMENT...]]: runs the launcher in $RUN_IN
# (default the work directory), with the replay program $REPLAY_PROGRAM
# (default its stand-in), with a desktop session ($DISPLAY_ENV, default
# DISPLAY=:99), with $PRELOAD preloaded where it is set, as the user the test
# runs as, or as the player with AS_PLAYER=1 (then the stand-in records where
# it ran in $player_dir/ran-in, else in $work/ran-in); sets $status, $out
# (standard error) and $stdout.
run() {
    local as=() log="$work"
    if [ -n "${AS_PLAYER:-}" ]; then
        as=("${as_player[@]}")
        log="$player_dir"
    fi
    stdout=$(cd "${RUN_IN:-$work}" && "${as[@]}" env -i PATH="$PATH" ${1:+HOME="$1"} ${2:+XDG_DATA_HOME="$2"} \
        ${DISPLAY_ENV-DISPLAY=:99} SNAKE_PROGRAM="${3:-$standin}" SNAKE_DATA="$data" \
        SNAKE_REPLAY_PROGRAM="${REPLAY_PROGRAM:-$replay_standin}" \
        SNAKE_DIR_PROGRAM="$dir_program" STANDIN_LOG="$log/ran-in" \
        ${PRELOAD:+LD_PRELOAD="$PRELOAD" SHIM_NO_LINKS="${SHIM_NO_LINKS:-0}"} \
        STANDIN_STATUS="${STANDIN_STATUS:-0}" sh "$launcher" "${@:4}" 2>"$work/stderr")
    status=$?
    out=$(cat "$work/stderr")
}
same_as_shipped() {  # same_as_shipped DIR
    local f
    for f in "${shipped[@]}"; do cmp -s "$data/$f" "$1/$f" || return 1; done
}

# First run in a HOME with blanks: the directory is made and filled, the game
# runs inside it and its status comes back.
home="$work/home of a player"
game="$home/.local/share/wriggle"
mkdir -p "$home"
STANDIN_STATUS=7 run "$home" ""
check "the game's status is the launcher's (got $status: $out)" test "$status" -eq 7
check "the game directory is made" test -d "$game"
check "every shipped file is copied unchanged" same_as_shipped "$game"
check "the game runs in its directory" test "$(cat "$work/ran-in")" = "$game"
check "no scratch copies are left" test -z "$(find "$game" -name '.*' -print)"
check "the game's output comes through unchanged" test "$stdout" = "the game's output"
check "the game's error is the only line on standard error" test "$out" = "the game's error"
check "a new game directory is its owner's alone" test "$(stat -c %a "$game")" = 700
check "the game is given no arguments" test "$(cat "$work/ran-in.arguments")" = 0
check "the game program is the one started" test "$(cat "$work/ran-in.argv")" = "$standin"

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
check "XDG_DATA_HOME is used (got $status: $out)" same_as_shipped "$xdg/wriggle"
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
    test -n "$(find "$fresh/.local/share/wriggle/settings.dat" -perm -u+w)"
chmod 644 "$data/settings.dat"

# A relative program path still names the program after the change of directory.
RUN_IN=${standin%/*} run "$home" "" game
check "a relative program path works (got $status: $out)" test "$status" -eq 0

# Without a desktop session the launcher says so in one line before the game
# runs; the game's own output and status are unchanged. Either variable set
# means a session.
STANDIN_STATUS=3 DISPLAY_ENV="" run "$home" ""
check "without a session the game still runs (got $status)" test "$status" -eq 3
check "without a session the hint comes first, then the game's error ($out)" test "$out" = \
    "wriggle: no desktop session found (neither DISPLAY nor WAYLAND_DISPLAY is set)
the game's error"
check "without a session the game's output is unchanged" test "$stdout" = "the game's output"
for session in DISPLAY=:5 WAYLAND_DISPLAY=wayland-1; do
    DISPLAY_ENV=$session run "$home" ""
    check "with $session there is no hint ($out)" test "$out" = "the game's error"
done

# The older directory name: the first run renames snake to wriggle with the
# player's files; after that an old directory is left alone.
takeover="$work/takeover home"
mkdir -p "$takeover/.local/share/snake"
printf '500\r\n' >"$takeover/.local/share/snake/high sco.txt"
printf '\002\003' >"$takeover/.local/share/snake/settings.dat"
printf 'mine' >"$takeover/.local/share/snake/notes"
run "$takeover" ""
moved="$takeover/.local/share/wriggle"
check "the old directory is taken over (got $status: $out)" test "$status" -eq 0
check "the game runs in the new directory" test "$(cat "$work/ran-in")" = "$moved"
check "the old directory's name is gone" test ! -e "$takeover/.local/share/snake"
check "the player's table moved unchanged" test "$(cat "$moved/high sco.txt")" = $'500\r'
check "the player's settings moved unchanged" cmp -s "$moved/settings.dat" <(printf '\002\003')
check "the player's other files moved" test "$(cat "$moved/notes")" = mine
check "the missing files are added" cmp -s "$data/help.txt" "$moved/help.txt"
mkdir "$takeover/.local/share/snake"
printf '1\r\n' >"$takeover/.local/share/snake/high sco.txt"
run "$takeover" ""
check "with both names the new one is used" test "$(cat "$moved/high sco.txt")" = $'500\r'
check "with both names the old one is left alone" \
    test "$(ls -A "$takeover/.local/share/snake")" = "high sco.txt"
xdg_old="$work/xdg old"
mkdir -p "$xdg_old/snake"
printf '77\r\n' >"$xdg_old/snake/high sco.txt"
run "$home/none" "$xdg_old"
check "XDG_DATA_HOME's old directory is taken over" test "$(cat "$xdg_old/wriggle/high sco.txt")" = $'77\r'
# Where the old directory cannot be renamed, it is used where it is. Root may
# rename anything, so the player runs it.
stuck="$player_dir/stuck home"
mkdir -p "$stuck/.local/share/snake"
printf '600\r\n' >"$stuck/.local/share/snake/high sco.txt"
player_owns "$stuck"
chmod 555 "$stuck/.local/share"
AS_PLAYER=1 run "$stuck" ""
check "an old directory that cannot be renamed is played in (got $status: $out)" \
    test "$(cat "$player_dir/ran-in" 2>/dev/null)" = "$stuck/.local/share/snake"
check "an old directory used in place keeps the player's table" \
    test "$(cat "$stuck/.local/share/snake/high sco.txt")" = $'600\r'
check "an old directory used in place gets the missing files" \
    cmp -s "$data/help.txt" "$stuck/.local/share/snake/help.txt"
plain="$work/plain home"
mkdir -p "$plain/.local/share"
printf 'a file' >"$plain/.local/share/snake"
run "$plain" ""
check "a file at the old name is no directory to take over (got $status)" same_as_shipped "$plain/.local/share/wriggle"
check "a file at the old name stays" test "$(cat "$plain/.local/share/snake")" = "a file"

# The launcher never writes through a name that is already there: links at
# every scratch name the old launcher would have used for the coming process
# ids point to a file of the player's, which must stay as it is. The game's
# process is the launcher's, so its id shows that the launcher met them.
precious="$work/precious.txt"
printf 'the player'\''s own file\n' >"$precious"
plant_links() {  # plant_links DIR: links for the next 3000 process ids
    next_pid=$(($(cat /proc/sys/kernel/ns_last_pid) + 1))
    perl -e 'my ($dir, $target, $from) = @ARGV;
        for my $pid ($from .. $from + 2999) {
            for my $name ("settings.dat", "high sco.txt", "help.txt", "labirint.dat") {
                symlink($target, "$dir/.$name.copy.$pid") or die "$dir: $!";
            }
        }' "$1" "$precious" "$next_pid"
}
links_intact() {  # links_intact DIR: every planted link is still a link
    test -z "$(find "$1" -name '.*.copy.*' ! -type l -print)" &&
        test "$(find "$1" -name '.*.copy.*' -type l -print | wc -l)" -eq 12000
}
# Other processes may take the planted ids first (tests run side by side), or
# the ids may wrap round at the system's largest: then the links are planted
# again ahead of the counter, a few times at most.
own="$work/own home/.local/share/wriggle"
for _ in 1 2 3 4 5; do
    rm -rf "$own"
    mkdir -p "$own"
    chmod 700 "$own"
    plant_links "$own"
    run "${own%/.local/share/wriggle}" ""
    launcher_pid=$(cat "$work/ran-in.pid")
    [ "$launcher_pid" -ge "$next_pid" ] && [ "$launcher_pid" -lt $((next_pid + 3000)) ] && break
    [ "$status" -eq 0 ] || break
done
check "the player's own directory with planted links is played in (got $status: $out)" test "$status" -eq 0
check "the launcher's process id $launcher_pid has planted links" \
    test "$launcher_pid" -ge "$next_pid" -a "$launcher_pid" -lt $((next_pid + 3000))
check "the planted links leave the player's file unchanged" \
    test "$(cat "$precious")" = "the player's own file"
check "the planted links stay links to it" links_intact "$own"
for f in "${shipped[@]}"; do
    check "$f arrives as a file of its own" test -f "$own/$f" -a ! -h "$own/$f"
done
check "the copies are the shipped files" same_as_shipped "$own"
check "no scratch copy is left beside the links" \
    test -z "$(find "$own" -name '.*' ! -name '.*.copy.*' -print)"

# Directories that others may write to are refused, planted links and all;
# the game never runs and nothing is written. The player's own 755 is fine.
for mode in 777 1777 775 770 757 702 755; do
    xdg_mode="$work/xdg $mode"
    mkdir -p "$xdg_mode/wriggle"
    chmod "$mode" "$xdg_mode/wriggle"
    plant_links "$xdg_mode/wriggle"
    rm -f "$work/ran-in"
    run "$home" "$xdg_mode"
    if [ "$mode" = 755 ]; then
        check "a 755 directory of the player's is played in (got $status: $out)" test "$status" -eq 0
        check "the 755 directory is filled" same_as_shipped "$xdg_mode/wriggle"
    else
        check "a $mode directory is refused with 1 (got $status)" test "$status" -eq 1
        check "a $mode directory is refused in one line ($out)" test "$out" = \
            "wriggle: the game directory '$xdg_mode/wriggle' may be written by other users; 'chmod go-w' it to play"
        check "the game never runs in a $mode directory" test ! -e "$work/ran-in"
        check "nothing is copied into a $mode directory" \
            test -z "$(find "$xdg_mode/wriggle" -mindepth 1 ! -name '.*.copy.*' -print)"
    fi
    check "a $mode directory leaves the player's file unchanged" \
        test "$(cat "$precious")" = "the player's own file"
    check "a $mode directory's planted links stay" links_intact "$xdg_mode/wriggle"
done

# A link at the game directory's name is judged by the directory it leads to.
linked="$work/xdg linked"
mkdir -p "$linked"
ln -s "$work/xdg 777/wriggle" "$linked/wriggle"
rm -f "$work/ran-in"
run "$home" "$linked"
check "a link to a 777 directory is refused with 1 (got $status: $out)" test "$status" -eq 1
check "the game never runs through a link to a 777 directory" test ! -e "$work/ran-in"

# A directory of another user is refused. Only root can make one.
if [ "$(id -u)" -eq 0 ]; then
    other="$work/xdg other"
    mkdir -p "$other/wriggle"
    chmod 755 "$other/wriggle"
    chown nobody "$other/wriggle"
    plant_links "$other/wriggle"
    rm -f "$work/ran-in"
    run "$home" "$other"
    check "another user's directory is refused with 1 (got $status)" test "$status" -eq 1
    check "another user's directory is refused in one line ($out)" test "$out" = \
        "wriggle: the game directory '$other/wriggle' belongs to another user; the game does not run in it"
    check "the game never runs in another user's directory" test ! -e "$work/ran-in"
    check "another user's directory leaves the player's file unchanged" \
        test "$(cat "$precious")" = "the player's own file"
    check "nothing is copied into another user's directory" \
        test -z "$(find "$other/wriggle" -mindepth 1 ! -name '.*.copy.*' -print)"
    # A link planted by another user at the game directory's name, to a
    # directory of the player's, is refused: the player's file there is kept.
    planted="$work/xdg planted"
    mkdir -p "$planted" "$work/documents"
    echo "the player's own table" >"$work/documents/high sco.txt"
    ln -s "$work/documents" "$planted/wriggle"
    chown -h nobody "$planted/wriggle"
    rm -f "$work/ran-in"
    run "$home" "$planted"
    check "another user's link is refused with 1 (got $status)" test "$status" -eq 1
    check "another user's link is refused in one line ($out)" test "$out" = \
        "wriggle: the game directory '$planted/wriggle' is a link that belongs to another user; the game does not run in it"
    check "the game never runs through another user's link" test ! -e "$work/ran-in"
    check "nothing is copied through another user's link" \
        test "$(ls -A "$work/documents")" = "high sco.txt"
    check "the player's file behind another user's link is unchanged" \
        test "$(cat "$work/documents/high sco.txt")" = "the player's own table"
    # The player's own link to a directory of theirs is played in.
    mine="$work/xdg mine"
    mkdir -p "$mine" "$work/elsewhere"
    chmod 700 "$work/elsewhere"
    ln -s "$work/elsewhere" "$mine/wriggle"
    run "$home" "$mine"
    check "the player's own link is played through (got $status: $out)" test "$status" -eq 0
    check "the player's own link's directory is filled" same_as_shipped "$work/elsewhere"
else
    echo "SKIPPED: a directory and a link of another user (needs root to make them)"
fi

# A new directory stays the player's alone even under a permissive umask.
open_home="$work/open home"
mkdir -p "$open_home"
(umask 000 && run "$open_home" "" && test "$status" -eq 0)
check "under umask 000 the new directory is 700 and played in" \
    test "$(stat -c %a "$open_home/.local/share/wriggle")" = 700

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
    grep -q "cannot create the game directory '$blocked/.local/share/wriggle'" <<<"$out"

run "$home" "" "$work/no such program"
check "a missing program fails with 1 (got $status)" test "$status" -eq 1
check "a missing program is explained ($out)" grep -q "the game program .* is missing" <<<"$out"

# A game directory the player cannot write to (root could: the player runs it).
locked="$player_dir/locked home"
mkdir -p "$locked/.local/share/wriggle"
player_owns "$locked"
chmod 555 "$locked/.local/share/wriggle"
rm -f "$player_dir/ran-in"
AS_PLAYER=1 run "$locked" ""
check "a failed copy fails with 1 (got $status)" test "$status" -eq 1
check "a failed copy is explained ($out)" grep -q "cannot copy" <<<"$out"
check "the game never ran on a failure" test ! -e "$work/ran-in"
check "the game never ran on a failed copy" test ! -e "$player_dir/ran-in"


# On a file system without a rename that replaces nothing (the shim), with
# hard links or without them, the first run still takes over the old
# directory, and a fresh directory is still made and filled.
for no_links in 0 1; do
    shim_home="$work/shim home $no_links"
    mkdir -p "$shim_home/.local/share/snake"
    printf '300\r\n' >"$shim_home/.local/share/snake/high sco.txt"
    PRELOAD=$shim SHIM_NO_LINKS=$no_links run "$shim_home" ""
    shim_game="$shim_home/.local/share/wriggle"
    check "without that rename (links $no_links) the old directory is taken over (got $status: $out)" \
        test "$status" -eq 0 -a "$(cat "$work/ran-in")" = "$shim_game" -a ! -e "$shim_home/.local/share/snake"
    check "without that rename (links $no_links) the old table is kept" \
        test "$(cat "$shim_game/high sco.txt")" = $'300\r'
    check "without that rename (links $no_links) the missing files are added" \
        cmp -s "$data/help.txt" "$shim_game/help.txt"
    shim_fresh="$work/shim fresh $no_links"
    mkdir -p "$shim_fresh"
    PRELOAD=$shim SHIM_NO_LINKS=$no_links run "$shim_fresh" ""
    check "without that rename (links $no_links) a fresh directory is filled (got $status: $out)" \
        same_as_shipped "$shim_fresh/.local/share/wriggle"
    check "without that rename (links $no_links) no scratch copy is left" \
        test -z "$(find "$shim_fresh/.local/share/wriggle" -name '.*' -print)"
done

# --help and --version answer on standard output with status 0; any other
# argument, an option given more than once or with a word after it, --replay
# without its one run file or with one that is not there, is refused in one
# line with status 2: all before anything else, so none of them starts a
# program or makes a directory, and they answer without a HOME too. A run
# file is named in the refusal as it was made whole.
args_home="$work/arguments home"
usage="wriggle [--help | --version | --replay FILE | --daily]"
argument_case() {  # argument_case HOME STATUS STDOUT STDERR ARGUMENT...
    local case_home=$1 want_status=$2 want_out=$3 want_err=$4 shown
    shift 4
    shown="wriggle$(printf " '%s'" "$@") (HOME '$case_home')"
    rm -f "$work/ran-in"
    run "$case_home" "" "$standin" "$@"
    check "$shown ends with $want_status (got $status)" test "$status" -eq "$want_status"
    check "$shown prints on standard output: $stdout" test "$stdout" = "$want_out"
    check "$shown prints on standard error: $out" test "$out" = "$want_err"
    check "$shown never starts a program" test ! -e "$work/ran-in"
    check "$shown makes no directory" test ! -e "$args_home"
}
printf 'a run\n' >"$work/a"
printf 'b run\n' >"$work/b"
for case_home in "$args_home" ""; do
    argument_case "$case_home" 0 "wriggle $version" "" --version
    for refused in -x --helpx --HELP -h play "" -- --replayx --daily=x x--replay; do
        argument_case "$case_home" 2 "" "wriggle: unknown argument '$refused'; usage: $usage" "$refused"
    done
    for refused in "--help --version" "--version --version" "--help x" "--daily x" "--daily --daily" \
        "--daily --replay a" "--version --daily"; do
        read -ra words <<<"$refused"
        argument_case "$case_home" 2 "" "wriggle: '${words[0]}' takes no other argument; usage: $usage" \
            "${words[@]}"
    done
    argument_case "$case_home" 2 "" "wriggle: unknown argument 'a'; usage: $usage" a --replay
    argument_case "$case_home" 2 "" "wriggle: '--replay' needs the run file to play; usage: $usage" --replay
    argument_case "$case_home" 2 "" "wriggle: '--replay' needs the run file to play; usage: $usage" --replay ""
    for refused in "--replay a b" "--replay a --daily" "--replay a a"; do
        read -ra words <<<"$refused"
        argument_case "$case_home" 2 "" "wriggle: '--replay' takes one run file; usage: $usage" "${words[@]}"
    done
    for missing in "no such run.txt|$work/no such run.txt" "$work/gone.txt|$work/gone.txt" \
        "runs/|$work/runs/" "$work|$work" "--daily|$work/--daily"; do
        argument_case "$case_home" 2 "" "wriggle: there is no run file '${missing#*|}'; usage: $usage" \
            --replay "${missing%%|*}"
    done
done

# --replay FILE starts the replay program, not the game, in the game
# directory with the run file's whole path as its one argument, however the
# file was named from where the command was given, so that it reads the run
# from there; its output and status come back as the game's do.
runs="$work/runs dir"
mkdir -p "$runs/sub"
printf 'the sent run\n' >"$runs/my run.txt"
for named in "my run.txt" "./my run.txt" "sub/../my run.txt" "../runs dir/my run.txt" "$runs/my run.txt" \
    "-my run.txt"; do
    case $named in
    /*) whole=$named ;;
    *) whole="$runs/$named" ;;
    esac
    [ "$named" = "-my run.txt" ] && cp "$runs/my run.txt" "$runs/-my run.txt"
    rm -f "$work/ran-in" "$work/ran-in.read"
    STANDIN_STATUS=4 RUN_IN=$runs run "$home" "" "$standin" --replay "$named"
    check "--replay '$named' ends with the replay program's status (got $status: $out)" test "$status" -eq 4
    check "--replay '$named' runs in the game directory" test "$(cat "$work/ran-in" 2>/dev/null)" = "$game"
    check "--replay '$named' starts the replay program with the whole path: $(cat "$work/ran-in.argv" 2>/dev/null)" \
        test "$(cat "$work/ran-in.argv" 2>/dev/null)" = "$replay_standin
$whole"
    check "--replay '$named' lets the replay program read the run from the game directory" \
        test "$(cat "$work/ran-in.read" 2>/dev/null)" = "the sent run"
    check "--replay '$named' passes the output on" test "$stdout" = "the game's output"
done
# --daily starts the replay program with --daily, in the game directory, which
# a first run makes and fills as for the game.
daily_home="$work/daily home"
mkdir -p "$daily_home"
rm -f "$work/ran-in"
run "$daily_home" "" "$standin" --daily
check "--daily succeeds (got $status: $out)" test "$status" -eq 0
check "--daily fills a fresh game directory" same_as_shipped "$daily_home/.local/share/wriggle"
check "--daily runs in the game directory" \
    test "$(cat "$work/ran-in" 2>/dev/null)" = "$daily_home/.local/share/wriggle"
check "--daily starts the replay program with --daily: $(cat "$work/ran-in.argv" 2>/dev/null)" \
    test "$(cat "$work/ran-in.argv" 2>/dev/null)" = "$replay_standin
--daily"
# A relative replay program path names it after the change of directory, as
# the game's does.
rm -f "$work/ran-in"
RUN_IN=${standin%/*} REPLAY_PROGRAM=replay run "$home" "" "$standin" --daily
check "a relative replay program path works (got $status: $out)" \
    test "$status" -eq 0 -a "$(sed -n 2p "$work/ran-in.argv" 2>/dev/null)" = --daily
# A missing replay program is told and nothing starts; the game itself does
# not need it.
for options in "--daily" "--replay|$runs/my run.txt"; do
    IFS='|' read -ra words <<<"$options"
    rm -f "$work/ran-in"
    REPLAY_PROGRAM="$work/no such replay" run "$home" "" "$standin" "${words[@]}"
    check "${words[0]} without the replay program fails with 1 (got $status)" test "$status" -eq 1
    check "${words[0]} without the replay program is explained ($out)" \
        test "$out" = "wriggle: the replay program '$work/no such replay' is missing"
    check "${words[0]} without the replay program starts nothing" test ! -e "$work/ran-in"
done
REPLAY_PROGRAM="$work/no such replay" run "$home" ""
check "the game runs without the replay program (got $status: $out)" \
    test "$status" -eq 0 -a "$(cat "$work/ran-in.argv")" = "$standin"
# As the player, and where a rename that replaces nothing is missing (the
# shim), the replay program is started in the old directory taken over.
replay_old="$player_dir/replay old home"
mkdir -p "$replay_old/.local/share/snake"
printf '800\r\n' >"$replay_old/.local/share/snake/high sco.txt"
player_owns "$replay_old"
cp "$runs/my run.txt" "$player_dir/run.txt"
player_owns "$player_dir/run.txt"
RUN_IN=$player_dir AS_PLAYER=1 PRELOAD=$shim run "$replay_old" "" "$standin" --replay run.txt
check "as the player, --replay in a taken-over directory succeeds (got $status: $out)" test "$status" -eq 0
check "as the player, the replay program runs in the directory taken over" \
    test "$(cat "$player_dir/ran-in" 2>/dev/null)" = "$replay_old/.local/share/wriggle"
check "as the player, the replay program gets the whole path" \
    test "$(sed -n 2p "$player_dir/ran-in.argv" 2>/dev/null)" = "$player_dir/run.txt"

# The help names the command's four options and where the keys are told.
help_text=$(cat <<EOF
Usage: $usage
  --help         show this help and exit
  --version      show the version and exit
  --replay FILE  play the run in FILE back in the window, writing nothing
  --daily        play the game of the day, the same for every player that
The keys are on the game's Help screen and in man 6 wriggle.
EOF
)
for case_home in "$args_home" ""; do
    rm -f "$work/ran-in"
    run "$case_home" "" "$standin" --help
    check "--help ends with 0 (got $status: $out)" test "$status" -eq 0
    check "--help prints nothing on standard error ($out)" test -z "$out"
    check "--help shows the usage and the options: $stdout" \
        test "$(grep -e '^Usage' -e '^  --' -e 'keys are' <<<"$stdout")" = "$help_text"
    check "--help never starts the game" test ! -e "$work/ran-in"
    check "--help makes no directory" test ! -e "$args_home"
done

finish

#!/bin/sh
# The player's `wriggle` command: runs the game, which reads and writes only
# its current directory, in the player's own game directory, made on the first
# run (or taken over from the older name `snake`) and given each shipped data
# file it lacks; a file the player already has (scores, settings) is never
# replaced, and nothing is written in a directory that others may write to.

# Installation fills in these two paths; SNAKE_PROGRAM and SNAKE_DATA override
# them, which is how scripts/play runs a build from the repository.

program=${SNAKE_PROGRAM:-@SNAKE_INSTALLED_PROGRAM@}
data=${SNAKE_DATA:-@SNAKE_INSTALLED_DATA@}

fail() {
    printf 'wriggle: %s\n' "$1" >&2
    exit 1
}

# The game directory: XDG_DATA_HOME/wriggle, where a relative XDG_DATA_HOME
# counts as unset, else HOME/.local/share/wriggle. Earlier builds used the
# name snake beside it.
case ${XDG_DATA_HOME:-} in
/*) base=$XDG_DATA_HOME ;;
*)
    case ${HOME:-} in
    /*) base=$HOME/.local/share ;;
    *) fail "HOME is not an absolute path, so there is no place for the game directory" ;;
    esac
    ;;
esac
dir=$base/wriggle
old=$base/snake

# The program is started after the cd below, so a relative path is made whole.
case $program in
/*) ;;
*) program=$(pwd)/$program ;;
esac
if ! { [ -f "$program" ] && [ -x "$program" ]; }; then
    fail "the game program '$program' is missing"
fi
[ -d "$data" ] || fail "the game's data directory '$data' is missing"

# The first run takes over the old directory with the player's scores and
# settings: renamed where that can be done, else used where it is. Once the
# new name exists the old one is left alone.
if [ ! -e "$dir" ] && [ ! -h "$dir" ] && [ -d "$old" ]; then
    mv -- "$old" "$dir" 2>/dev/null || dir=$old
fi

# A link at the game directory's name must be the player's own: one that
# another user planted, in a parent directory others may write to, would send
# the game and its saves into a directory of the player's that is no game's.
if [ -h "$dir" ] && [ -z "$(find "$dir" -maxdepth 0 -user "$(id -u)" -print)" ]; then
    fail "the game directory '$dir' is a link that belongs to another user; the game does not run in it"
fi

# A new directory is the player's alone, as XDG asks for its data.
if ! { (umask 077 && mkdir -p -- "$dir") && [ -d "$dir" ]; }; then
    fail "cannot create the game directory '$dir'"
fi
cd -- "$dir" || fail "cannot enter the game directory '$dir'"

# From here on only the directory entered is used, by relative names: it must
# be the player's own and closed to every other user, so that no one else can
# put a name into it while the files are copied and the game runs.
[ -O . ] || fail "the game directory '$dir' belongs to another user; the game does not run in it"
if [ -n "$(find . -prune \( -perm -020 -o -perm -002 \) -print)" ]; then
    fail "the game directory '$dir' may be written by other users; 'chmod go-w' it to play"
fi

# Copy each missing data file through a scratch file that mktemp makes anew,
# so that an interrupted copy never leaves a short file that later runs would
# keep, and no existing name is written through. The scratch file takes the
# name only if it is still free (a rename that replaces nothing): a copy of
# the game started at the same moment may have made the file, and saved in it,
# since it was looked for.
scratch=""
trap 'rm -f -- "$scratch"' EXIT
trap 'exit 1' HUP INT TERM
for src in "$data"/*; do
    [ -f "$src" ] || continue
    name=${src##*/}
    { [ -e "$name" ] || [ -h "$name" ]; } && continue
    scratch=$(mktemp "./.$name.XXXXXX") || fail "cannot copy '$name' into the game directory '$dir'"
    if ! { cp -- "$src" "$scratch" && mv -n -- "$scratch" "$name" && [ -e "$name" ]; }; then
        fail "cannot copy '$name' into the game directory '$dir'"
    fi
    rm -f -- "$scratch"
    scratch=""
done
trap - EXIT HUP INT TERM

# Without a desktop session the game reports that it found no graphics and
# waits; this line says why.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    printf 'wriggle: no desktop session found (neither DISPLAY nor WAYLAND_DISPLAY is set)\n' >&2
fi
exec "$program"

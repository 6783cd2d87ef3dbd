#!/bin/sh
# The player's `snake` command: runs the game, which reads and writes only its
# current directory, in the player's own game directory, made on the first run
# and given each shipped data file it lacks; a file the player already has
# (scores, settings) is never replaced.

# Installation fills in these two paths; SNAKE_PROGRAM and SNAKE_DATA override
# them, which is how scripts/play runs a build from the repository.

program=${SNAKE_PROGRAM:-@SNAKE_INSTALLED_PROGRAM@}
data=${SNAKE_DATA:-@SNAKE_INSTALLED_DATA@}

fail() {
    printf 'snake: %s\n' "$1" >&2
    exit 1
}

# The game directory: XDG_DATA_HOME/snake, where a relative XDG_DATA_HOME
# counts as unset, else HOME/.local/share/snake.
case ${XDG_DATA_HOME:-} in
/*) base=$XDG_DATA_HOME ;;
*)
    case ${HOME:-} in
    /*) base=$HOME/.local/share ;;
    *) fail "HOME is not an absolute path, so there is no place for the game directory" ;;
    esac
    ;;
esac
dir=$base/snake

# The program is started after the cd below, so a relative path is made whole.
case $program in
/*) ;;
*) program=$(pwd)/$program ;;
esac
if ! { [ -f "$program" ] && [ -x "$program" ]; }; then
    fail "the game program '$program' is missing"
fi
[ -d "$data" ] || fail "the game's data directory '$data' is missing"

if ! { mkdir -p -- "$dir" && [ -d "$dir" ]; }; then
    fail "cannot create the game directory '$dir'"
fi

# Copy each missing data file through a scratch name, so that an interrupted
# copy never leaves a short file that later runs would keep.
for src in "$data"/*; do
    [ -f "$src" ] || continue
    name=${src##*/}
    dest=$dir/$name
    [ -e "$dest" ] || [ -h "$dest" ] && continue
    scratch=$dir/.$name.copy.$$
    if ! { cp -- "$src" "$scratch" && chmod u+w -- "$scratch" && mv -f -- "$scratch" "$dest"; }; then
        rm -f -- "$scratch"
        fail "cannot copy '$name' into the game directory '$dir'"
    fi
done

cd -- "$dir" || fail "cannot enter the game directory '$dir'"
exec "$program"

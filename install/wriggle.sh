#!/bin/sh
# The player's `wriggle` command: runs the game, which reads and writes only
# its current directory, in the player's own game directory, made on the first
# run (or taken over from the older name `snake`) and given each shipped data
# file it lacks; a file the player already has (scores, settings) is never
# replaced, and nothing is written in a directory that others may write to.

# The build fills in the version, installation the three paths;
# SNAKE_PROGRAM, SNAKE_DATA and SNAKE_DIR_PROGRAM override the paths, which is
# how scripts/play runs a build from the repository.

version=@PROJECT_VERSION@
program=${SNAKE_PROGRAM:-@SNAKE_INSTALLED_PROGRAM@}
data=${SNAKE_DATA:-@SNAKE_INSTALLED_DATA@}
directory_program=${SNAKE_DIR_PROGRAM:-@SNAKE_INSTALLED_DIR_PROGRAM@}

fail() {
    printf 'wriggle: %s\n' "$1" >&2
    exit 1
}

# --help and --version, as every command answers them; the game itself takes
# no arguments, so any other is refused.
usage="wriggle [--help | --version]"
if [ $# -gt 1 ]; then
    printf 'wriggle: one argument at most; usage: %s\n' "$usage" >&2
    exit 2
fi
case ${1-} in
--help)
    printf 'Usage: %s\n' "$usage"
    cat <<'EOF'
Play a snake game in a window: steer the snake with the arrow keys, eat the
food and stay clear of the walls and of the snake's own body.

The game runs in the player's own game directory, $XDG_DATA_HOME/wriggle or
~/.local/share/wriggle, which keeps the score table and the settings; the
first run makes it and fills it with the shipped files.

  --help     show this help and exit
  --version  show the version and exit

The keys are on the game's Help screen and in man 6 wriggle.
EOF
    exit 0
    ;;
--version)
    printf 'wriggle %s\n' "$version"
    exit 0
    ;;
esac
if [ $# -eq 1 ]; then
    printf "wriggle: unknown argument '%s'; usage: %s\n" "$1" "$usage" >&2
    exit 2
fi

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

# The program is started, and the data read, in the game directory, so a
# relative path is made whole.
case $program in
/*) ;;
*) program=$(pwd)/$program ;;
esac
case $data in
/*) ;;
*) data=$(pwd)/$data ;;
esac
if ! { [ -f "$program" ] && [ -x "$program" ]; }; then
    fail "the game program '$program' is missing"
fi
[ -d "$data" ] || fail "the game's data directory '$data' is missing"

# The rest is wriggle-dir's, which works on descriptors, since a parent
# directory that others may write to (a shared XDG_DATA_HOME, mode 1777) can
# change between any look at a name and its use. It opens the game directory
# (made on the first run, mode 700; the first run renames an old directory
# to it, or plays in the old one where it cannot be renamed; a link at its
# name is followed only when it is the player's own), enters it, refuses it
# unless it is the player's and closed to every other user, copies each
# shipped file it lacks through a scratch file that takes the name only while
# it is free, says so in one line when there is no desktop session, and then
# becomes the game, in that directory.
if ! { [ -f "$directory_program" ] && [ -x "$directory_program" ]; }; then
    fail "the game directory program '$directory_program' is missing"
fi
exec "$directory_program" "$dir" "$old" "$data" "$program"

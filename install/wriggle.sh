#!/bin/sh
# The player's `wriggle` command: runs the game, which reads and writes only
# its current directory, in the player's own game directory, made on the first
# run (or taken over from the older name `snake`) and given each shipped data
# file it lacks; a file the player already has (scores, settings) is never
# replaced, and nothing is written in a directory that others may write to.

# The build fills in the version, installation the four paths;
# SNAKE_PROGRAM, SNAKE_REPLAY_PROGRAM, SNAKE_DATA and SNAKE_DIR_PROGRAM
# override the paths, which is how scripts/play runs a build from the
# repository.

version=@PROJECT_VERSION@
program=${SNAKE_PROGRAM:-@SNAKE_INSTALLED_PROGRAM@}
replay_program=${SNAKE_REPLAY_PROGRAM:-@SNAKE_INSTALLED_REPLAY_PROGRAM@}
data=${SNAKE_DATA:-@SNAKE_INSTALLED_DATA@}
directory_program=${SNAKE_DIR_PROGRAM:-@SNAKE_INSTALLED_DIR_PROGRAM@}

fail() {
    printf 'wriggle: %s\n' "$1" >&2
    exit 1
}

# --help and --version, as every command answers them; --replay FILE and
# --daily start the replay program instead of the game, which itself takes no
# arguments. Anything else is refused, before anything is looked at or made.
usage="wriggle [--help | --version | --replay FILE | --daily]"
refuse() {
    printf 'wriggle: %s; usage: %s\n' "$1" "$usage" >&2
    exit 2
}
case ${1-} in
--help | --version | --daily)
    [ $# -eq 1 ] || refuse "'$1' takes no other argument"
    ;;
--replay)
    if [ $# -lt 2 ] || [ -z "$2" ]; then
        refuse "'--replay' needs the run file to play"
    fi
    [ $# -eq 2 ] || refuse "'--replay' takes one run file"
    ;;
*)
    [ $# -eq 0 ] || refuse "unknown argument '$1'"
    ;;
esac
case ${1-} in
--help)
    printf 'Usage: %s\n' "$usage"
    cat <<'EOF'
Play a snake game in a window: steer the snake with the arrow keys, eat the
food and stay clear of the walls and of the snake's own body.

The game runs in the player's own game directory, $XDG_DATA_HOME/wriggle or
~/.local/share/wriggle, which keeps the score table and the settings; the
first run makes it and fills it with the shipped files. After each game it
holds that game's run, last-run.txt, to watch again or send on.

  --help         show this help and exit
  --version      show the version and exit
  --replay FILE  play the run in FILE back in the window, writing nothing
  --daily        play the game of the day, the same for every player that
                 day (UTC), its scores in a table of their own, daily.txt

The keys are on the game's Help screen and in man 6 wriggle.
EOF
    exit 0
    ;;
--version)
    printf 'wriggle %s\n' "$version"
    exit 0
    ;;
--replay)
    # The run file is named from where the command was given, and read from
    # the game directory, so a relative name is made whole first.
    run_file=$2
    case $run_file in
    /*) ;;
    *) run_file=$(pwd)/$run_file ;;
    esac
    [ -f "$run_file" ] || refuse "there is no run file '$run_file'"
    program=$replay_program
    set -- "$run_file"
    ;;
--daily)
    program=$replay_program
    set -- --daily
    ;;
esac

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
    if [ $# -eq 0 ]; then
        fail "the game program '$program' is missing"
    fi
    fail "the replay program '$program' is missing"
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
# becomes the game (or the replay program, with its arguments), in that
# directory.
if ! { [ -f "$directory_program" ] && [ -x "$directory_program" ]; }; then
    fail "the game directory program '$directory_program' is missing"
fi
exec "$directory_program" "$dir" "$old" "$data" "$program" "$@"

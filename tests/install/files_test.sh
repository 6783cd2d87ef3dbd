#!/usr/bin/env bash
# The installed files that need no window: the committed icons are the ones
# the icon drawer makes and decode as PNG pictures of their size, the man page
# formats without a warning and names the version, the desktop entry and the
# AppStream metadata are valid, the screenshots are the pictures the metadata
# describes, and the shell scripts pass shellcheck.
# Usage: files_test.sh SNAKE_ICON SOURCE_DIR MAN_PAGE METAINFO VERSION
set -u
icon_tool=$1 source=$2 man_page=$3 metainfo=$4 version=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/check.sh"
no_output() {  # no_output COMMAND...: succeeds and prints nothing
    local out
    out=$("$@" 2>&1) && [ -z "$out" ] || { printf '%s\n' "$out" >&2; return 1; }
}
not_grep() {  # not_grep PATTERN FILE: no line of FILE matches
    ! grep -q "$1" "$2"
}

for size in 32 64 128; do
    committed="$source/install/icons/wriggle-$size.png"
    "$icon_tool" "$size" "$work/$size.png"
    check "the $size px icon is the drawer's" cmp "$committed" "$work/$size.png"
    if command -v identify >/dev/null; then
        check "the $size px icon decodes at its size" \
            test "$(identify -regard-warnings -format '%m %w %h' "$committed" 2>&1)" = "PNG $size $size"
    fi
done
check "the icon drawer refuses other sizes" test "$("$icon_tool" 48 "$work/48.png" 2>/dev/null; echo $?)" -eq 2

if command -v groff >/dev/null; then
    check "the man page formats without a warning" \
        no_output groff -man -Tutf8 -ww -z "$man_page"
fi
check "the man page names the version" grep -q "^\.TH WRIGGLE 6 [0-9-]* \"wriggle $version\"" "$man_page"
check "the man page has no unfilled field" not_grep '@[A-Z_]*@' "$man_page"

# The help page sends players to this man page for the runtime errors, and
# names the game directory that the launcher uses.
name=$(basename "$man_page" .6)
check "the help page points to man 6 $name" grep -qF "(man 6 $name)" "$source/data/help.txt"
check "the man page has the EXIT STATUS that the help page names" grep -qx '\.SH EXIT STATUS' "$man_page"
check "the help page names the README's installed place" grep -qF "/usr/share/doc/$name" "$source/data/help.txt"
check "the help page names the game directory" grep -qF "/.local/share/$name," "$source/data/help.txt"
check "the launcher's game directory is that one" grep -qx "dir=\$base/$name" "$source/install/$name.sh"

# The man page tells what the command answers (the options its --help names,
# the status 2 of a refused argument) and what Esc does as a game's first
# key. The build's launcher is configured beside the man page.
if command -v groff >/dev/null; then
    groff -man -Tascii -P-cbou "$man_page" >"$work/man.txt" 2>/dev/null
    man_section() {  # man_section HEADING: the formatted section, its heading first
        sed -n "/^$1\$/,/^[A-Z][A-Z ]*\$/p" "$work/man.txt" | sed '$d'
    }
    tagged() {  # tagged TAG: the paragraph of standard input tagged TAG
        awk -v tag="$1" '$1 == tag && /^       [^ ]/ { on = 1 } on && /^$/ { exit } on { print }'
    }
    man_entry() {  # man_entry SECTION TAG: the paragraph tagged TAG in SECTION
        man_section "$1" | tagged "$2"
    }
    help_options=$(sh "$(dirname "$man_page")/$name.sh" --help | grep -o '^  --[a-z]*' | tr -d ' ')
    check "the launcher's --help names its options: $help_options" test -n "$help_options"
    for option in $help_options; do
        check "the man page's synopsis names $option" grep -qF -- "$option" <(man_section SYNOPSIS)
        check "the man page's OPTIONS tell $option" test -n "$(man_entry OPTIONS "$option")"
    done
    # A paragraph as one line of single blanks, as groff fills it.
    flat() { tr -s ' \n' ' '; }
    check "the man page's EXIT STATUS gives 2 for a refused argument: $(man_entry "EXIT STATUS" 2)" \
        grep -q 'argument other than' <(man_entry "EXIT STATUS" 2 | flat)
    # The files a game, a replay and the game of the day leave in the game
    # directory, which the options name.
    for file in last-run.txt daily.txt; do
        check "the man page's FILES tell $file" test -n "$(man_entry FILES "$file")"
    done
    check "the man page's --replay names last-run.txt" \
        grep -q 'last-run.txt' <(man_entry OPTIONS --replay | flat)
    check "the man page's --daily names daily.txt" grep -q 'daily.txt' <(man_entry OPTIONS --daily | flat)
    esc_in_game=$(sed -n '/^   Game$/,/^   [A-Z]/p' "$work/man.txt" | tagged Esc)
    check "the man page's Esc in a game tells the first key: $esc_in_game" \
        grep -q 'As the first key of a game Esc moves nothing and ends nothing' <<<"$(tr -s ' \n' ' ' <<<"$esc_in_game")"
fi
if command -v desktop-file-validate >/dev/null; then
    check "the desktop entry is valid" no_output desktop-file-validate "$source/install/wriggle.desktop"
fi
if command -v appstreamcli >/dev/null; then
    check "the AppStream metadata is valid" appstreamcli validate --no-net --pedantic "$metainfo"
fi
check "the AppStream release is the version" grep -q "<release version=\"$version\"" "$metainfo"
check "the AppStream metadata has no unfilled field" not_grep '@[A-Z_]*@' "$metainfo"

# Each screenshot the metadata names is committed, with the size it gives.
shots=$(grep -o '<image [^>]*>[^<]*' "$metainfo")
check "the metadata names two screenshots" test "$(grep -c . <<<"$shots")" -eq 2
while read -r line; do
    [[ $line =~ width=\"([0-9]+)\"\ height=\"([0-9]+)\".*/([^/]+\.png)$ ]] || {
        check "screenshot entry '$line' has a size and a PNG name" false
        continue
    }
    committed="$source/install/screenshots/${BASH_REMATCH[3]}"
    if command -v identify >/dev/null; then
        check "${BASH_REMATCH[3]} is a ${BASH_REMATCH[1]}x${BASH_REMATCH[2]} PNG" \
            test "$(identify -regard-warnings -format '%m %w %h' "$committed" 2>&1)" = \
            "PNG ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
    else
        check "${BASH_REMATCH[3]} is committed" test -s "$committed"
    fi
done <<<"$shots"

if command -v shellcheck >/dev/null; then
    check "the launcher is clean POSIX shell" no_output shellcheck -s sh "$source/install/wriggle.sh"
    for script in scripts/play scripts/package scripts/web scripts/install-deps scripts/test scripts/configure; do
        check "$script is clean" no_output shellcheck "$source/$script"
    done
    # The tests' helpers are called through `check`, which shellcheck's
    # notes on unreachable code do not see.
    for script in "$source"/tests/install/*.sh; do
        check "tests/install/${script##*/} is clean" \
            no_output shellcheck -s bash -S warning -x -P "$source/tests/install" "$script"
    done
fi

finish

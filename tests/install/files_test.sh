#!/usr/bin/env bash
# The installed files that need no window: the committed icons are the ones
# the icon drawer makes and decode as PNG pictures of their size, the man page
# formats without a warning, the desktop entry is valid and the shell scripts
# pass shellcheck. Usage: files_test.sh SNAKE_ICON SOURCE_DIR
set -u
icon_tool=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/check.sh"
no_output() {  # no_output COMMAND...: succeeds and prints nothing
    local out
    out=$("$@" 2>&1) && [ -z "$out" ] || { printf '%s\n' "$out" >&2; return 1; }
}

for size in 32 64 128; do
    committed="$source/install/icons/snake-$size.png"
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
        no_output groff -man -Tutf8 -ww -z "$source/install/snake.6"
fi
if command -v desktop-file-validate >/dev/null; then
    check "the desktop entry is valid" no_output desktop-file-validate "$source/install/snake.desktop"
fi
if command -v shellcheck >/dev/null; then
    check "the launcher is clean POSIX shell" no_output shellcheck -s sh "$source/install/snake.sh"
    check "scripts/play is clean" no_output shellcheck "$source/scripts/play"
fi

finish

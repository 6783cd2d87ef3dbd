#!/usr/bin/env bash
# Who may include whom: the headers each folder of src/ may use. The game
# draws nothing (it states what it shows through game/view.h, which the
# screen defines), the screen knows of the game only its board and that
# header, the menu and platform/ know none of the others; the shell may use
# them all.
set -uo pipefail
src="${1:?usage: layers_test.sh SOURCE_DIR}/src"
status=0

# Fails when a file under src/$1 includes a header of ours that does not
# match $2, or one that matches $3.
layer() {
    local hits
    hits="$(
        grep -rnE '^#include "' "$src/$1" | grep -vE "#include \"($2)\""
        [ -z "${3:-}" ] || grep -rnE "^#include \"($3)\"" "$src/$1"
    )"
    if [ -n "$hits" ]; then
        echo "FAIL: $1/ includes headers of another layer:"
        echo "$hits"
        status=1
    fi
}

layer game 'game/.*|platform/.*' 'platform/graphics\.h'
layer screen 'screen/.*|game/(board|rules|view)\.h|platform/.*'
layer menu 'menu/.*|platform/.*'
layer platform 'platform/.*|[a-z_]+\.inc'
[ "$status" -eq 0 ] && echo "every folder keeps to its layer"
exit "$status"

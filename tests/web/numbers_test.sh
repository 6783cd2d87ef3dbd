#!/usr/bin/env bash
# The numbers the page and the game share (src/platform/web/numbers.cmake):
# every name that a page module imports from game_numbers.js is written from
# the headers, and a header that lacks one fails the writing, naming it.
# Usage: numbers_test.sh
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$here/../../src"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

if ! cmake -DSRC="$src" -DOUT="$work/game_numbers.js" -P "$src/platform/web/numbers.cmake"; then
    echo "FAIL: numbers.cmake cannot write game_numbers.js from the headers" >&2
    exit 1
fi
# The names each module imports from game_numbers.js, as "module name".
while read -r module name; do
    if ! grep -q "^export const $name = " "$work/game_numbers.js"; then
        echo "FAIL: $module imports $name, which game_numbers.js does not hold" >&2
        status=1
    fi
done < <(for file in "$src"/platform/web/*.js; do
    tr '\n' ' ' <"$file" | grep -oE "import \{[^}]*\} from '\./game_numbers\.js'" |
        sed -E "s/import \{([^}]*)\}.*/\1/" | tr ',' '\n' | tr -d ' ' | grep . |
        sed "s|^|${file##*/} |"
done)

# A header without a number the page reads: the writing fails and names it.
mkdir -p "$work/src/platform/web" "$work/src/game"
cp "$src/platform/gamepad.h" "$work/src/platform/"
cp "$src/platform/web/page_calls.h" "$work/src/platform/web/"
cp "$src/game/rules.h" "$work/src/game/"
grep -v "kDomShift" "$src/platform/web/dom_keys.h" >"$work/src/platform/web/dom_keys.h"
if cmake -DSRC="$work/src" -DOUT="$work/broken.js" -P "$src/platform/web/numbers.cmake" \
    >"$work/broken.log" 2>&1; then
    echo "FAIL: numbers.cmake wrote game_numbers.js from a dom_keys.h without kDomShift" >&2
    status=1
elif ! tr -s " \n" "  " <"$work/broken.log" | grep -q "no constexpr kDomShift in [^ ]*dom_keys.h"; then
    echo "FAIL: numbers.cmake failed without naming kDomShift:" >&2
    cat "$work/broken.log" >&2
    status=1
fi
[ "$status" -eq 0 ] && echo "game_numbers.js holds every number the page's modules import"
exit "$status"

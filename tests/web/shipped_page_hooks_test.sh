#!/usr/bin/env bash
# The shipped page carries no test hook: none of the test clock's names
# (window.snakeTestClock, its exported functions, the root element's wait
# notes) in its program. The test build's page must show every one of them,
# so that the look into the shipped one is known to see them.
# Usage: shipped_page_hooks_test.sh SHIPPED_PAGE_DIR TEST_PAGE_DIR
set -euo pipefail
shipped="${1:-}"
hooked="${2:-}"
if [ -z "$shipped" ] || [ -z "$hooked" ]; then
    echo "FAIL: no page folders given (configure with the release preset, which sets SNAKE_WEB_PAGE)" >&2
    exit 1
fi

names=(snakeTestClock WebTestClockHold WebTestClockAdvance WebTestClockPass WebTestClockTicks
    clockWait keyWait)

status=0
for dir in "$shipped" "$hooked"; do
    for file in snake.js snake.wasm; do
        if [ ! -f "$dir/$file" ]; then
            echo "FAIL: no $dir/$file (scripts/web --build-only builds both pages)" >&2
            status=1
        fi
    done
done
[ "$status" -eq 0 ] || exit 1

# The hook names that a page's program holds, one a line.
hooks_in() {
    strings -a "$1/snake.js" "$1/snake.wasm" |
        grep -oE "$(IFS='|'; echo "${names[*]}")" | sort -u || true
}

hooked_has="$(hooks_in "$hooked")"
for name in "${names[@]}"; do
    if ! grep -qx "$name" <<<"$hooked_has"; then
        echo "FAIL: $name not found in $hooked: the check cannot see it" >&2
        status=1
    fi
done
shipped_has="$(hooks_in "$shipped")"
if [ -n "$shipped_has" ]; then
    echo "FAIL: the shipped page $shipped holds test hooks (src/platform/web/CMakeLists.txt" \
        "builds test_clock.* into web-test only):" >&2
    while read -r name; do echo "  $name" >&2; done <<<"$shipped_has"
    status=1
fi
[ "$status" -eq 0 ] && echo "no test hooks in $shipped"
exit "$status"

#!/usr/bin/env bash
# A browser test that cannot run fails, naming what is missing: no page
# folder set (the shipped page's or its test build's), a page folder without
# the built page, no node on PATH, no Chromium. Usage: missing_page_test.sh RUN_BROWSER_TEST_SH
set -uo pipefail
runner="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

# Runs the runner with the environment given and expects it to fail with a
# message that holds $1.
expect_failure() {
    local wanted="$1"
    shift
    local out rc=0
    out="$(env "$@" bash "$runner" "$work/never_run.mjs" 2>&1)" || rc=$?
    if [ "$rc" -eq 0 ] || ! grep -qF -- "$wanted" <<<"$out"; then
        echo "FAIL: with $* expected a failure naming '$wanted'; status $rc, output:" >&2
        echo "$out" >&2
        status=1
    fi
}

mkdir -p "$work/page" "$work/bin"
: >"$work/page/index.html"
: >"$work/page/snake.js"
mkdir -p "$work/whole"
: >"$work/whole/index.html"
: >"$work/whole/snake.js"
: >"$work/whole/snake.wasm"
expect_failure "SNAKE_WEB_PAGE is empty" SNAKE_WEB_PAGE= SNAKE_WEB_TEST_PAGE="$work/whole"
expect_failure "$work/page/snake.wasm" SNAKE_WEB_PAGE="$work/page" SNAKE_WEB_TEST_PAGE="$work/whole"
expect_failure "$work/nowhere/index.html" SNAKE_WEB_PAGE="$work/nowhere" SNAKE_WEB_TEST_PAGE="$work/whole"
# The test build's page, whose clock the tests hold.
expect_failure "SNAKE_WEB_TEST_PAGE is empty" SNAKE_WEB_PAGE="$work/whole" SNAKE_WEB_TEST_PAGE=
expect_failure "$work/page/snake.wasm" SNAKE_WEB_PAGE="$work/whole" SNAKE_WEB_TEST_PAGE="$work/page"
# A PATH with the shell and its path tools alone: neither node nor Chromium.
for tool in bash dirname basename; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
expect_failure "node (Debian package nodejs)" PATH="$work/bin" CHROMIUM= SNAKE_WEB_PAGE="$work/page"
expect_failure "Chromium" PATH="$work/bin" CHROMIUM= SNAKE_WEB_PAGE="$work/page"
[ "$status" -eq 0 ] && echo "every missing piece is named"
exit "$status"

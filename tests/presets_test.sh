#!/usr/bin/env bash
# scripts/configure applies a preset completely whatever configured the build
# directory before: a directory first configured by hand with the default
# compiler and none of the options, then given the release preset, then the
# clang one, holds every value of the preset it was given last.
# Usage: presets_test.sh SOURCE_DIR
set -uo pipefail
source="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
status=0

# Fails the test unless the cache holds each NAME=VALUE given.
expect_cache() {
    local preset="$1" pair name value got
    shift
    for pair in "$@"; do
        name="${pair%%=*}"
        value="${pair#*=}"
        got="$(sed -n "s/^$name:[A-Z]*=//p" "$dir/CMakeCache.txt")"
        if [ "$got" != "$value" ]; then
            echo "FAIL: after the $preset preset $name is '$got', not '$value'" >&2
            status=1
        fi
    done
}

cmake -S "$source" -B "$dir" >/dev/null 2>&1 || { echo "FAIL: the plain configure failed" >&2; exit 1; }
"$source/scripts/configure" release -B "$dir" || exit 1
expect_cache release CMAKE_CXX_COMPILER="$(command -v g++)" CMAKE_BUILD_TYPE=Release \
    SNAKE_TESTS=ON SNAKE_WERROR=ON SNAKE_SANITIZE=OFF SNAKE_BROWSER_TESTS=ON \
    SNAKE_WEB_PAGE="$source/build-web/web"
"$source/scripts/configure" clang -B "$dir" || exit 1
expect_cache clang CMAKE_CXX_COMPILER="$(command -v clang++)" CMAKE_BUILD_TYPE=Release \
    SNAKE_TESTS=ON SNAKE_WERROR=ON SNAKE_BROWSER_TESTS=OFF SNAKE_WEB_PAGE=
[ "$status" -eq 0 ] && echo "each preset is applied whole"
exit "$status"

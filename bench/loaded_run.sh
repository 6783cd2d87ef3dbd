#!/bin/bash
# Runs the tests as a contributor's busy laptop would: a fresh clone of this
# checkout's HEAD, with LOOPS busy loops and the tests pinned to the same
# CORES (taskset), then prints the verdict and the time taken. By default
# the clone is built first, unloaded, and the real-window and browser tests
# run loaded (ctest -R '^(e2e_|web_)' -j2); with --whole the whole test
# command (scripts/test) runs loaded, builds included. Not part of ctest.
# Usage: bench/loaded_run.sh [--whole] CORES [LOOPS]   (e.g. 0,1 14)
set -uo pipefail
whole=0
if [ "${1:-}" = --whole ]; then
    whole=1
    shift
fi
cores="${1:?usage: bench/loaded_run.sh [--whole] CORES [LOOPS]}"
loops="${2:-14}"
here="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d /tmp/loaded-run.XXXXXX)"
pids=()
stop_loops() {
    [ "${#pids[@]}" -eq 0 ] || kill "${pids[@]}" 2>/dev/null
    pids=()
}
trap stop_loops EXIT
git clone -q "$here" "$work/tree" || exit 1
cd "$work/tree" || exit 1
echo "commit $(git rev-parse --short HEAD), in $work/tree; log in $work/run.log"

# The builds the tests need, unloaded (skipped with --whole, which builds).
if [ "$whole" -eq 0 ]; then
    { scripts/configure release && cmake --build --preset release -j"$(nproc)" &&
        SNAKE_WERROR=ON scripts/web --build-only &&
        (cd tests/web && npm ci --no-audit --no-fund --loglevel=error); } >"$work/build.log" 2>&1 ||
        { echo "the build failed: $work/build.log"; exit 1; }
fi

# The busy loops, then the run on the same cores.
for _ in $(seq "$loops"); do
    taskset -c "$cores" sh -c 'while :; do :; done' &
    pids+=($!)
done
start=$(date +%s)
if [ "$whole" -eq 1 ]; then
    taskset -c "$cores" scripts/test >"$work/run.log" 2>&1
else
    taskset -c "$cores" ctest --test-dir build -R '^(e2e_|web_)' -j2 --output-on-failure \
        >"$work/run.log" 2>&1
fi
status=$?
stop_loops
echo "exit $status after $(($(date +%s) - start)) s on cores $cores beside $loops busy loops"
grep -E 'tests passed|tests failed|^[0-9]+ passed, [0-9]+ failed$' "$work/run.log" | tail -n 1
exit "$status"

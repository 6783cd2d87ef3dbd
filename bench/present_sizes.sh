#!/bin/bash
# Prints the present benchmark's game tick (BM_TickWithPresent and
# BM_TickChangingRows) in the real window under a private Xvfb, no window
# manager: the window at scale 2 on a 1280 x 1024 screen, and full screen on
# 1366 x 768 and 3840 x 2160 screens. Usage: bench/present_sizes.sh
# [build-dir]   (not part of ctest)
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
export SNAKE_BIN="$build/snake" SNAKE_DATA="$here/../data" E2E_OUT="$build/bench/shots"
E2E_NAME=present
source "$here/../tests/e2e/lib.sh"

for run in "1280x1024 window" "1366x768 full" "3840x2160 full"; do
    read -r screen mode <<<"$run"
    E2E_NAME="present-$screen"
    E2E_OUT_DIR="$E2E_OUT/$E2E_NAME"
    E2E_SCREEN="$screen"
    e2e_start_xvfb
    echo "== $screen, $mode"
    args=()
    [ "$mode" = full ] && args=(--full-screen)
    "$build/bench/present_bench" "${args[@]}" --benchmark_filter='Tick' --benchmark_min_time=1 \
        --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>&1 | grep -E 'surface|median'
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
done

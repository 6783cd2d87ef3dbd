#!/bin/bash
# Kill trials in a real window: the game is killed with SIGKILL at a random
# moment of a save, the settings save ("settings") or the score merge
# ("scores"), TRIALS times. Every other trial runs with each file step slowed
# (SNAKE_SLOW_FILE_STEPS) and the kill aimed inside the save, between two of
# its system calls; the others are killed after a random delay. After each
# kill both files must be whole, the old bytes or the new ones, and the next
# run must make the same save to its end and leave with status 0.
# SNAKE_BIN is the program with the test hooks (snake_hooked), which alone
# reads SNAKE_SLOW_FILE_STEPS. Usage: kill_test.sh settings|scores TRIALS [SEED]
kind="$1"
trials="$2"
seed="${3:-$$}"
E2E_NAME="kill-${kind}-${seed}"
source "$(dirname "$0")/lib.sh"

SLOW_MS=25
RANDOM="$seed"
echo "kill trials: $kind, $trials trials, seed $seed"

e2e_fresh_dir
e2e_start_xvfb

# The keys of one save from the main menu, and of the way out after it.
# Settings: the speed item, a digit, Esc to save. Scores: Start Game, Left at
# once into the body (score 0), Enter after "Game Over" to merge.
save_keys() {
    if [ "$kind" = settings ]; then
        echo "Down Return Down Return $1 Escape"
    else
        echo "Return Left Return"
    fi
}
EXIT_KEYS="Up Return"

# The settings after a save of speed $1, and the table after one merge of the
# score 0 into the table of file $1: its first ten lines and a 0 below them
# (where the tenth line is 0 too, the new 0 goes in above it: the same bytes).
settings_after() { printf '\001'"\\$(printf '%03o' "$1")"; }
table_after() { head -n 10 "$1" | tr -d '\r' | sed 's/$/\r/'; printf '0\r\n'; }

# Fails unless file $1 holds exactly the bytes of file $2 or of file $3.
expect_old_or_new() {
    [ -f "$1" ] || fail "trial $trial: $1 is missing"
    cmp -s "$1" "$2" && { echo old; return 0; }
    cmp -s "$1" "$3" && { echo new; return 0; }
    od -c "$1" | head -n 8 >&2
    fail "trial $trial: $1 ($(stat -c %s "$1") bytes) is neither the old nor the new file"
}

# Starts the game with stderr to $1 (environment from $2...), finds its window.
start_run() {
    local log="$1"
    shift
    env "$@" "$SNAKE_BIN" </dev/null 2>"$log" &
    SNAKE_PID=$!
    # This run's window, not one of a run before it that the server still shows.
    WID=""
    for _ in $(seq 200); do
        WID="$(xdotool search --onlyvisible --pid "$SNAKE_PID" --name '^Wriggle$' 2>/dev/null | head -n 1)"
        # With no window manager the keyboard focus is given by hand, as a
        # manager would give it to the new window.
        [ -n "$WID" ] && xdotool windowfocus --sync "$WID" 2>/dev/null && return 0
        kill -0 "$SNAKE_PID" 2>/dev/null || fail "trial $trial: the game ended before its window showed"
        sleep 0.02
    done
    fail "trial $trial: no window of the game"
}

# Types the keys $1 into the window in one go, 20 ms apart. A key that ends
# the program leaves no window for its release: that complaint is dropped.
type_keys() {
    # shellcheck disable=SC2086
    xdotool key --window "$WID" --delay 20 $1 2>/dev/null
}

# Waits up to 3 s for line $2 in file $1; false when it never came.
wait_line() {
    for _ in $(seq 600); do
        grep -qx "$2" "$1" 2>/dev/null && return 0
        kill -0 "$SNAKE_PID" 2>/dev/null || return 1
        sleep 0.005
    done
    return 1
}

settings_file="$E2E_WORK/settings.dat"
table_file="$E2E_WORK/high sco.txt"
mkdir -p "$E2E_OUT_DIR/expected"
old_settings="$E2E_OUT_DIR/expected/settings.old"
new_settings="$E2E_OUT_DIR/expected/settings.new"
old_table="$E2E_OUT_DIR/expected/table.old"
new_table="$E2E_OUT_DIR/expected/table.new"
tally_old=0
tally_new=0
tally_inside=0
speed=5
for trial in $(seq "$trials"); do
    # The save to come: a new speed for the settings, the merge of 0 into the
    # shipped table of ten lines for scores (after one merge it would not
    # change any more).
    [ "$kind" = scores ] && cp "$SNAKE_DATA/high sco.txt" "$table_file"
    cp "$settings_file" "$old_settings"
    cp "$table_file" "$old_table"
    digit=$(((speed + 1 + RANDOM % 9) % 10))
    if [ "$kind" = settings ]; then
        settings_after "$digit" >"$new_settings"
        cp "$old_table" "$new_table"
    else
        cp "$old_settings" "$new_settings"
        table_after "$old_table" >"$new_table"
    fi

    # The run that is killed: slowed and aimed at a file step, or not.
    log="$E2E_OUT_DIR/trial-${trial}.txt"
    if [ $((trial % 2)) -eq 0 ]; then
        start_run "$log" SNAKE_SLOW_FILE_STEPS="$SLOW_MS"
        step=$((1 + RANDOM % 7))
        type_keys "$(save_keys "$digit")"
        aim="file step $step"
        if wait_line "$log" "file-step $step"; then
            sleep "0.0$(printf '%02d' $((RANDOM % SLOW_MS)))"
            tally_inside=$((tally_inside + 1))
        else
            aim="after the save's last step (no step $step)"
        fi
    else
        start_run "$log"
        type_keys "$(save_keys "$digit")"
        delay="0.$(printf '%03d' $((RANDOM % 400)))"
        aim="${delay} s after the keys"
        sleep "$delay"
    fi
    kill -KILL "$SNAKE_PID" 2>/dev/null
    wait "$SNAKE_PID" 2>/dev/null
    SNAKE_PID=""

    # Both files whole: the old bytes or the new ones.
    settings_now="$(expect_old_or_new "$settings_file" "$old_settings" "$new_settings")" || exit 1
    table_now="$(expect_old_or_new "$table_file" "$old_table" "$new_table")" || exit 1
    if [ "$kind" = settings ]; then now="$settings_now"; else now="$table_now"; fi
    if [ "$now" = old ]; then tally_old=$((tally_old + 1)); else tally_new=$((tally_new + 1)); fi
    echo "trial $trial: killed at $aim: the $now file"

    # The next run makes the same save to its end, whatever the kill left.
    cp "$settings_file" "$old_settings"
    cp "$table_file" "$old_table"
    if [ "$kind" = settings ]; then
        settings_after "$digit" >"$new_settings"
    else
        table_after "$old_table" >"$new_table"
    fi
    start_run "$E2E_OUT_DIR/next-${trial}.txt"
    type_keys "$(save_keys "$digit") $EXIT_KEYS"
    e2e_wait_exit
    # xdotool may end on the window's going before it releases the last key;
    # a key left down would reach the next run as a press.
    xdotool keyup Return 2>/dev/null
    [ "$EXIT_STATUS" = 0 ] || fail "trial $trial: the next run ended with status $EXIT_STATUS"
    [ -s "$E2E_OUT_DIR/next-${trial}.txt" ] && fail "trial $trial: the next run wrote: $(cat "$E2E_OUT_DIR/next-${trial}.txt")"
    cmp -s "$settings_file" "$new_settings" || fail "trial $trial: the next run's settings are $(od -An -tx1 "$settings_file")"
    if [ "$kind" = scores ]; then
        cmp -s "$table_file" "$new_table" || fail "trial $trial: the next run's table is not the merged one"
    fi
    for scratch in temp.txt settings.tmp; do
        [ -e "$E2E_WORK/$scratch" ] && fail "trial $trial: $scratch left after the next run"
    done
    speed="$digit"
done
echo "kill trials: $trials, the old file after $tally_old, the new after $tally_new, $tally_inside aimed inside the save"
[ "$tally_inside" -gt 0 ] || fail "no slowed save reached its aimed step (SNAKE_SLOW_FILE_STEPS unread?)"
if [ "$tally_old" -eq 0 ] || [ "$tally_new" -eq 0 ]; then
    fail "the kills never fell on both sides of the save"
fi
echo "PASS"

#!/bin/bash
# Kill sweep in a real window: the settings save ("settings") or the score
# merge ("scores") is killed before each of its file steps in turn. A first
# run counts the steps (SNAKE_STOP_AT_FILE_STEP=0); then for N = 1 to the
# last step and one past it, a run is stopped at step N (SIGKILL just before
# that step's system call), both files must be whole, the old bytes or the new
# ones (the old up to some step, the new from there on), and the next run must
# make the same save to its end, leave no scratch file and exit with status 0.
# SNAKE_BIN is the program with the test hooks (snake_hooked), which alone
# reads SNAKE_STOP_AT_FILE_STEP. Usage: kill_test.sh settings|scores
kind="$1"
E2E_NAME="kill-${kind}"
source "$(dirname "$0")/lib.sh"

case "$kind" in
settings | scores) ;;
*) fail "no save named '$kind' (settings or scores)" ;;
esac

e2e_fresh_dir
e2e_start_xvfb

# The keys of one save from the main menu, and of the way out after it.
# Settings: the speed item, the digit 7 (the shipped file holds 5), Esc to
# save. Scores: Start Game, Left at once into the body (score 0), Enter after
# "Game Over" to merge. Then Up and Enter on the main menu's Exit.
if [ "$kind" = settings ]; then
    SAVE_KEYS="Down Return Down Return 7 Escape"
else
    SAVE_KEYS="Return Left Return"
fi
ALL_KEYS="$SAVE_KEYS Up Return"

# The settings after a save of speed 7, and the table after one merge of the
# score 0 into the table of file $1: its first ten lines and a 0 below them
# (where the tenth line is 0 too, the new 0 goes in above it: the same bytes).
settings_after() { printf '\001\007'; }
table_after() { head -n 10 "$1" | tr -d '\r' | sed 's/$/\r/'; printf '0\r\n'; }

# Fails unless file $1 holds exactly the bytes of file $2 ("old") or of file
# $3 ("new"), and prints which.
expect_old_or_new() {
    [ -f "$1" ] || fail "$run: $1 is missing"
    cmp -s "$1" "$2" && { echo old; return 0; }
    cmp -s "$1" "$3" && { echo new; return 0; }
    od -c "$1" | head -n 8 >&2
    fail "$run: $1 ($(stat -c %s "$1") bytes) is neither the old nor the new file"
}

# Starts the game with stderr to $1 (environment from $2...), finds its window
# and types ALL_KEYS into it, 20 ms apart; sets SNAKE_PID and WID.
run_save() {
    local log="$1"
    shift
    env "$@" "$SNAKE_BIN" </dev/null 2>"$log" &
    SNAKE_PID=$!
    # This run's window, not one of a run before it that the server still shows.
    WID=""
    for _ in $(seq 1500); do
        WID="$(xdotool search --onlyvisible --pid "$SNAKE_PID" --name '^Wriggle$' 2>/dev/null | head -n 1)"
        # With no window manager the keyboard focus is given by hand, as a
        # manager would give it to the new window.
        [ -n "$WID" ] && xdotool windowfocus --sync "$WID" 2>/dev/null && break
        WID=""
        kill -0 "$SNAKE_PID" 2>/dev/null || fail "$run: the game ended before its window showed: $(cat "$log")"
        sleep 0.02
    done
    [ -n "$WID" ] || fail "$run: no window of the game"
    # A key that ends the program (or a kill) leaves no window for the keys
    # after it: that complaint is dropped, and so is the shell's notice of
    # the kill.
    # shellcheck disable=SC2086
    { xdotool key --window "$WID" --delay 20 $ALL_KEYS; } 2>/dev/null
}

# Waits for the game's end (at most 60 s: only a hang takes that long) and
# sets EXIT_STATUS; releases the keys, in case xdotool ended on the window's
# going before a release: a key left down would reach the next run as a press.
wait_end() {
    for _ in $(seq 3000); do
        kill -0 "$SNAKE_PID" || break
        sleep 0.02
    done 2>/dev/null
    kill -0 "$SNAKE_PID" 2>/dev/null && fail "$run: the game still runs 60 s after its keys"
    EXIT_STATUS=0
    wait "$SNAKE_PID" 2>/dev/null || EXIT_STATUS=$?
    SNAKE_PID=""
    # shellcheck disable=SC2086
    xdotool keyup $ALL_KEYS 2>/dev/null
    return 0
}

# The file steps that log $1 shows, and its last one (0 when none).
steps_in() { grep -c '^file-step [0-9]*$' "$1"; }
last_step() {
    local line
    line="$(grep '^file-step [0-9]*$' "$1" | tail -n 1)"
    line="${line#file-step }"
    echo "${line:-0}"
}

settings_file="$E2E_WORK/settings.dat"
table_file="$E2E_WORK/high sco.txt"
mkdir -p "$E2E_OUT_DIR/expected"
old_settings="$E2E_OUT_DIR/expected/settings.old"
new_settings="$E2E_OUT_DIR/expected/settings.new"
old_table="$E2E_OUT_DIR/expected/table.old"
new_table="$E2E_OUT_DIR/expected/table.new"
cp "$settings_file" "$old_settings"
cp "$table_file" "$old_table"
if [ "$kind" = settings ]; then
    settings_after >"$new_settings"
    cp "$old_table" "$new_table"
else
    cp "$old_settings" "$new_settings"
    table_after "$old_table" >"$new_table"
fi
cmp -s "$old_settings" "$new_settings" && cmp -s "$old_table" "$new_table" &&
    fail "the save would change nothing: the sweep could not tell old from new"

# Puts the old files back and removes what a run before left.
restore_old() {
    cp "$old_settings" "$settings_file"
    cp "$old_table" "$table_file"
    rm -f "$E2E_WORK/temp.txt" "$E2E_WORK/settings.tmp" "$E2E_WORK/save.lck"
}

# The count: the whole save and the way out, every step traced, none killed.
run="counting run"
restore_old
log="$E2E_OUT_DIR/count.txt"
run_save "$log" SNAKE_STOP_AT_FILE_STEP=0
wait_end
[ "$EXIT_STATUS" = 0 ] || fail "$run: status $EXIT_STATUS; stderr: $(cat "$log")"
last="$(steps_in "$log")"
[ "$(last_step "$log")" = "$last" ] || fail "$run: the steps are not numbered 1 to $last: $(cat "$log")"
[ "$last" -gt 0 ] || fail "$run: no file step traced (SNAKE_STOP_AT_FILE_STEP unread?); stderr: $(cat "$log")"
[ "$(grep -vc '^file-step [0-9]*$' "$log")" = 0 ] || fail "$run: stderr says more: $(cat "$log")"
if ! cmp -s "$settings_file" "$new_settings" || ! cmp -s "$table_file" "$new_table"; then
    fail "$run: the save did not land"
fi
echo "$kind: the save and the way out take $last file steps"

# The sweep: killed before step N, for every step and one past the last.
seen_new=""
tally_old=0
tally_new=0
tally_left=0
for n in $(seq $((last + 1))); do
    run="killed before step $n"
    restore_old
    log="$E2E_OUT_DIR/stop-${n}.txt"
    run_save "$log" SNAKE_STOP_AT_FILE_STEP="$n"
    wait_end
    if [ "$n" -le "$last" ]; then
        [ "$EXIT_STATUS" = 137 ] || fail "$run: status $EXIT_STATUS, not a kill (137); stderr: $(cat "$log")"
        [ "$(last_step "$log")" = "$n" ] || fail "$run: its last step is $(last_step "$log"); stderr: $(cat "$log")"
    else
        run="run past the last step"
        [ "$EXIT_STATUS" = 0 ] || fail "$run: status $EXIT_STATUS; stderr: $(cat "$log")"
        [ "$(last_step "$log")" = "$last" ] || fail "$run: $(last_step "$log") steps, the count was $last"
    fi

    # Both files whole: the old bytes or the new ones, and the new ones for
    # good once they were there.
    settings_now="$(expect_old_or_new "$settings_file" "$old_settings" "$new_settings")" || exit 1
    table_now="$(expect_old_or_new "$table_file" "$old_table" "$new_table")" || exit 1
    if [ "$kind" = settings ]; then now="$settings_now"; else now="$table_now"; fi
    [ "$now" = old ] && [ -n "$seen_new" ] && fail "$run: the old file is back after step $seen_new left the new one"
    if [ "$now" = new ]; then
        tally_new=$((tally_new + 1))
        [ -n "$seen_new" ] || seen_new="$n"
    else
        tally_old=$((tally_old + 1))
    fi
    left=""
    for scratch in temp.txt settings.tmp save.lck; do
        [ -e "$E2E_WORK/$scratch" ] && left="$left, $scratch left"
    done
    [ -n "$left" ] && tally_left=$((tally_left + 1))
    echo "$run: the $now file$left"

    # The next run makes the same save to its end, whatever the kill left
    # (a scratch file, a lock).
    cp "$settings_file" "$E2E_OUT_DIR/expected/settings.now"
    cp "$table_file" "$E2E_OUT_DIR/expected/table.now"
    if [ "$kind" = settings ]; then
        settings_after >"$E2E_OUT_DIR/expected/settings.next"
    else
        table_after "$table_file" >"$E2E_OUT_DIR/expected/table.next"
    fi
    log="$E2E_OUT_DIR/next-${n}.txt"
    run="the run after the kill before step $n"
    run_save "$log"
    wait_end
    [ "$EXIT_STATUS" = 0 ] || fail "$run: status $EXIT_STATUS; stderr: $(cat "$log")"
    [ -s "$log" ] && fail "$run wrote: $(cat "$log")"
    if [ "$kind" = settings ]; then
        cmp -s "$settings_file" "$E2E_OUT_DIR/expected/settings.next" ||
            fail "$run: the settings are $(od -An -tx1 "$settings_file")"
        cmp -s "$table_file" "$E2E_OUT_DIR/expected/table.now" || fail "$run: the table changed"
    else
        cmp -s "$table_file" "$E2E_OUT_DIR/expected/table.next" || fail "$run: the table is not the merged one"
        cmp -s "$settings_file" "$E2E_OUT_DIR/expected/settings.now" || fail "$run: the settings changed"
    fi
    for scratch in temp.txt settings.tmp save.lck; do
        [ -e "$E2E_WORK/$scratch" ] && fail "$run: $scratch is left"
    done
done
echo "$kind: $((last + 1)) kills, the old file after $tally_old, the new after $tally_new (from step $seen_new), a scratch file left by $tally_left"
if [ "$tally_old" -eq 0 ] || [ "$tally_new" -eq 0 ]; then
    fail "the kills never fell on both sides of the save"
fi
# A next run that finds a scratch file of the save before it is among those tried.
[ "$tally_left" -gt 0 ] || fail "no kill left a scratch file"
echo "PASS"

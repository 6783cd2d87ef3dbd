#!/bin/bash
# The input method's Compose table is cached where the player's cache belongs:
# the window opens, libX11 writes the cache into the directory the game chose
# (made the player's alone), and the next start maps it instead of writing it
# again. The player's own XCOMPOSECACHE and ~/.compose-cache win. Run as root,
# the game runs as nobody: libX11 keeps no cache for root.
E2E_NAME=compose-cache
source "$(dirname "$0")/lib.sh"
e2e_fresh_dir
e2e_start_xvfb
export LANG=C.UTF-8
unset LC_ALL XCOMPOSECACHE XDG_CACHE_HOME

as_player=()
if [ "$(id -u)" = 0 ]; then
    player=nobody
    as_player=(setpriv --reuid="$player" --regid="$(id -g "$player")" --clear-groups)
    chmod 755 "$E2E_WORK"
else
    player="$(id -un)"
fi

# True once the game has written its cache file: a regular file in directory
# $cache that none of its descriptors holds open any more.
cache_written() {
    local file fd
    file="$(find "$cache" -maxdepth 1 -type f 2>/dev/null | head -n 1)"
    [ -n "$file" ] || return 1
    for fd in /proc/"$SNAKE_PID"/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$file" ] && return 1
    done
    return 0
}
# True once the game maps a file of directory $cache: libX11 read its Compose
# table from the cache (one it built itself it does not map).
cache_mapped() {
    grep -qF " $(realpath "$cache")/" /proc/"$SNAKE_PID"/maps 2>/dev/null
}

# True once the game's window shows or the game has ended; once no window is
# named Wriggle.
window_or_end() {
    xdotool search --onlyvisible --name '^Wriggle$' >/dev/null 2>&1 || ! kill -0 "$SNAKE_PID" 2>/dev/null
}
no_window() { ! xdotool search --name '^Wriggle$' >/dev/null 2>&1; }

# The cache file's inode, time and size, when $file names one.
file_state() { [ -z "${file:-}" ] || stat -c '%i %Y %s' "$file" 2>/dev/null; }

# Starts the game as the player with HOME $1 and the variable assignments
# $3..., waits for its window and until test $2 (cache_written or
# cache_mapped) holds, for at most 60 s (only a hang takes that long), and
# ends the game. A change of the cache file $file (state $before) ends the
# wait at once: the test then fails on it.
start_and_wait_cache() {
    local home=$1 until=$2
    shift 2
    env HOME="$home" "$@" "${as_player[@]}" "$SNAKE_BIN" </dev/null 2>"${E2E_OUT_DIR}/stderr.txt" &
    SNAKE_PID=$!
    e2e_wait_for 60 window_or_end || fail "$name: no window of the game in a minute"
    for _ in $(seq 3000); do
        "$until" && break
        kill -0 "$SNAKE_PID" 2>/dev/null || break
        [ "$(file_state)" = "${before:-}" ] || break
        sleep 0.02
    done
    if [ "$(file_state)" = "${before:-}" ] && ! "$until"; then
        fail "$name: not $until in $cache; stderr: $(cat "${E2E_OUT_DIR}/stderr.txt")"
    fi
    kill "$SNAKE_PID"
    wait "$SNAKE_PID" 2>/dev/null
    SNAKE_PID=""
    e2e_wait_for 60 no_window || fail "$name: the game's window is still there a minute after its end"
}

# name | variables beyond HOME (h stands for the home) | the cache directory
# under h | a directory the player made beforehand | the game's own
# directory is made
cases="default||.cache/wriggle/compose||yes
relative XDG_CACHE_HOME|XDG_CACHE_HOME=cache|.cache/wriggle/compose||yes
absolute XDG_CACHE_HOME|XDG_CACHE_HOME=h/xdg|xdg/wriggle/compose||yes
player's XCOMPOSECACHE|XCOMPOSECACHE=h/mine|mine|mine|no
player's ~/.compose-cache||.compose-cache|.compose-cache|no"

n=0
while IFS='|' read -r name vars dir premade own; do
    n=$((n + 1))
    home="$E2E_WORK/home$n"
    mkdir -p "$home"
    [ -z "$premade" ] || mkdir -m 700 "$home/$premade"
    chown -R "$player" "$home"
    cache="$home/$dir"
    file=""
    before=""
    # shellcheck disable=SC2086 # the assignments hold no blanks
    start_and_wait_cache "$home" cache_written ${vars//h\//$home/}
    file="$(find "$cache" -maxdepth 1 -type f | head -n 1)"
    if [ "$own" = yes ]; then
        for level in "${dir%/wriggle/compose}/wriggle" "$dir"; do
            mode="$(stat -c %a "$home/$level")"
            [ "$mode" = 700 ] || fail "$name: $level has mode $mode, not 700"
        done
    else
        [ ! -e "$home/.cache/wriggle" ] || fail "$name: the game made its own cache directory too"
    fi
    # The second start maps the cache: the same file, not rewritten. Its time
    # is set 10 s back first, so that a rewrite shows however fast it comes;
    # it stays newer than the Compose file it was built from, as libX11
    # rebuilds a cache older than that.
    touch -d "@$(($(stat -c %Y "$file") - 10))" "$file"
    before="$(file_state)"
    # shellcheck disable=SC2086
    start_and_wait_cache "$home" cache_mapped ${vars//h\//$home/}
    after="$(file_state)"
    [ "$before" = "$after" ] || fail "$name: the second start wrote the cache again ($before, $after)"
    echo "$name: cache $file kept"
done <<<"$cases"
echo "PASS"

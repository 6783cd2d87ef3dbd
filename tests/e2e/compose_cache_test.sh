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

# Starts the game as the player with HOME $1 and the variable assignments
# $2..., waits for its window and for one cache file in directory $cache,
# and ends the game.
start_and_wait_cache() {
    local home=$1
    shift
    env HOME="$home" "$@" "${as_player[@]}" "$SNAKE_BIN" </dev/null 2>"${E2E_OUT_DIR}/stderr.txt" &
    SNAKE_PID=$!
    e2e_find_window >/dev/null
    for _ in $(seq 100); do
        [ -n "$(find "$cache" -maxdepth 1 -type f 2>/dev/null)" ] && break
        sleep 0.02
    done
    kill "$SNAKE_PID"
    wait "$SNAKE_PID" 2>/dev/null
    SNAKE_PID=""
    e2e_wait_window_gone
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
    # shellcheck disable=SC2086 # the assignments hold no blanks
    start_and_wait_cache "$home" ${vars//h\//$home/}
    file="$(find "$cache" -maxdepth 1 -type f 2>/dev/null | head -n 1)"
    [ -n "$file" ] || fail "$name: no Compose cache in $cache; stderr: $(cat "${E2E_OUT_DIR}/stderr.txt")"
    if [ "$own" = yes ]; then
        for level in "${dir%/wriggle/compose}/wriggle" "$dir"; do
            mode="$(stat -c %a "$home/$level")"
            [ "$mode" = 700 ] || fail "$name: $level has mode $mode, not 700"
        done
    else
        [ ! -e "$home/.cache/wriggle" ] || fail "$name: the game made its own cache directory too"
    fi
    # The second start maps the cache: the same file, not rewritten.
    before="$(stat -c '%i %Y' "$file")"
    sleep 1.1
    # shellcheck disable=SC2086
    start_and_wait_cache "$home" ${vars//h\//$home/}
    after="$(stat -c '%i %Y' "$file" 2>/dev/null)"
    [ "$before" = "$after" ] || fail "$name: the second start wrote the cache again ($before, $after)"
    echo "$name: cache $file kept"
done <<<"$cases"
echo "PASS"

#!/usr/bin/env bash
# Who may include whom: for each folder of src/, the headers of ours it may
# include (the Layers table of HACKING.md) and the system libraries only one
# backend may know. First it proves itself on a small fixture tree, clean and
# then with one planted include at a time, so that it cannot pass by seeing
# nothing; then it checks the real tree.
set -uo pipefail
root="${1:?usage: layers_test.sh SOURCE_DIR}"
fixture="$(dirname "$0")/layers_fixture"

# The rule table: a folder of src/ ("." for the files at its top); the
# includes of ours it may use (an extended regular expression that must match
# the whole name); those of them it may not; the rule in words. Shared
# platform code is the files directly in platform/: only it and the backends
# may include platform/backend.h, and a backend only its own folder's headers
# and the shared ones.
shared='platform/[a-z0-9_]+\.h'
rules=(
    ".;shell/[a-z0-9_]+\.h;;the program's main may include shell/ only"
    "shell;(shell|menu|screen|game)/[a-z0-9_]+\.h|$shared;platform/backend\.h;shell/ may include menu/, screen/, game/ and shared platform/ headers but backend.h"
    "menu;menu/[a-z0-9_]+\.h|$shared;platform/backend\.h;menu/ may include shared platform/ headers but backend.h"
    "screen;screen/[a-z0-9_]+\.h|game/(board|rules|view)\.h|$shared;platform/backend\.h;screen/ may include of game/ only board.h, rules.h and view.h, and shared platform/ headers but backend.h"
    "game;game/[a-z0-9_]+\.h|$shared;platform/(graphics|backend)\.h;game/ may include shared platform/ headers but graphics.h and backend.h"
    "platform;$shared|[a-z0-9_]+\.inc;;shared platform/ code may include only shared platform/ headers (and its generated .inc), no backend's folder"
    "platform/sdl;platform/sdl/[a-z0-9_]+\.h|$shared;;platform/sdl/ may include only its own headers and shared platform/ ones"
    "platform/headless;platform/headless/[a-z0-9_]+\.h|$shared;;platform/headless/ may include only its own headers and shared platform/ ones"
    "platform/web;platform/web/[a-z0-9_]+\.h|$shared;;platform/web/ may include only its own headers and shared platform/ ones"
)
# System libraries that one backend alone may know: the folder; the
# library's headers; the rule in words.
systems=(
    "platform/sdl;SDL[a-z0-9_]*\.h|X11/.*|wayland-.*\.h;only platform/sdl/ may know SDL, X11 and Wayland"
    "platform/web;emscripten(/.*|\.h);only platform/web/ may know the browser"
)

# The rule of folder $1: sets allow, deny and words; fails when it has none.
rule_of() {
    local row folder
    for row in "${rules[@]}"; do
        IFS=';' read -r folder allow deny words <<<"$row"
        [ "$folder" = "$1" ] && return 0
    done
    return 1
}

# Checks the tree $1/src, printing one line for each include that breaks its
# folder's rule (file:line, the include, the rule); fails when any does.
check_tree() {
    local src="$1/src" bad=0 file dir hit line name row folder library system_words
    while IFS= read -r file; do
        dir="$(dirname "${file#"$src"/}")"
        if ! rule_of "$dir"; then
            echo "FAIL: src/$dir/ has no row in the rule table of tests/layers_test.sh: add its layer there and to HACKING.md"
            bad=1
            continue
        fi
        # Headers of ours.
        while IFS= read -r hit; do
            line="${hit%%:*}"
            name="${hit#*\"}"
            name="${name%%\"*}"
            if ! [[ "$name" =~ ^($allow)$ ]] || { [ -n "$deny" ] && [[ "$name" =~ ^($deny)$ ]]; }; then
                echo "FAIL: src/${file#"$src"/}:$line includes \"$name\": $words (HACKING.md, Layers)"
                bad=1
            fi
        done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
        # System libraries.
        while IFS= read -r hit; do
            line="${hit%%:*}"
            name="${hit#*<}"
            name="${name%%>*}"
            for row in "${systems[@]}"; do
                IFS=';' read -r folder library system_words <<<"$row"
                if [ "$dir" != "$folder" ] && [[ "$name" =~ ^($library)$ ]]; then
                    echo "FAIL: src/${file#"$src"/}:$line includes <$name>: $system_words (HACKING.md, Layers)"
                    bad=1
                fi
            done
        done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' "$file")
    done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
    return "$bad"
}

# The check itself, on the fixture: the clean tree passes, and each planted
# include (the file; the line added to it) fails naming that file and include.
plants=(
    "game/board.cpp;#include \"platform/sdl/window.h\""
    "platform/graphics.cpp;#include \"platform/sdl/window.h\""
    "game/board.cpp;#include \"platform/backend.h\""
    "game/board.cpp;#include \"platform/graphics.h\""
    "game/board.cpp;#include \"screen/startup.h\""
    "screen/startup.cpp;#include \"game/level.h\""
    "menu/menu.cpp;#include \"game/board.h\""
    "shell/main_loop.cpp;#include \"platform/backend.h\""
    "shell/main_loop.cpp;#include \"platform/headless/headless.h\""
    "platform/graphics.cpp;#include \"game/rules.h\""
    "platform/sdl/window.cpp;#include \"platform/web/canvas.h\""
    "platform/headless/headless.cpp;#include \"platform/sdl/window.h\""
    "main.cpp;#include \"platform/graphics.h\""
    "game/board.cpp;#include <SDL.h>"
    "platform/graphics.cpp;#include <X11/Xlib.h>"
    "platform/headless/headless.cpp;#include <emscripten.h>"
    "shell/main_loop.cpp;  #  include \"platform/sdl/window.h\""
)
status=0
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
if ! out="$(check_tree "$fixture")"; then
    echo "FAIL: the check refuses the clean fixture tests/layers_fixture/, whose includes all keep to the rules:"
    echo "$out"
    status=1
fi
for plant in "${plants[@]}"; do
    IFS=';' read -r file include <<<"$plant"
    rm -rf "$scratch/tree"
    cp -r "$fixture" "$scratch/tree"
    printf '%s\n' "$include" >>"$scratch/tree/src/$file"
    shown="${include#*include}"
    shown="${shown#"${shown%%[! ]*}"}"
    if out="$(check_tree "$scratch/tree")"; then
        echo "FAIL: the check passes src/$file with $shown planted in its fixture: its rule table lets that include through"
        status=1
    elif ! grep -qF "src/$file:" <<<"$out" || ! grep -qF "$shown" <<<"$out"; then
        echo "FAIL: with $shown planted in src/$file of its fixture, the check's message names another file or include:"
        echo "$out"
        status=1
    fi
done

# The real tree.
if ! check_tree "$root"; then
    status=1
fi
[ "$status" -eq 0 ] && echo "every folder keeps to its layer (and the check refuses each include planted in its fixture)"
exit "$status"

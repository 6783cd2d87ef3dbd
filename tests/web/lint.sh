#!/usr/bin/env bash
# The lint (ESLint) or the format check (Prettier) of the page's JavaScript
# and of the scripts that check it (the lint: the test helpers too), with the versions that tests/web's
# package-lock.json pins (cd tests/web && npm ci). Fails on any finding, or
# naming what is missing. folder_sync.js is left out: Emscripten's
# preprocessor reads it ({{{ }}}), no JavaScript tool can.
# Usage: lint.sh eslint|prettier
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.." || exit 1
files=()
for file in src/platform/web/*.js src/platform/web/strip_comments.mjs tests/web/import_graph.mjs \
    tests/web/import_graph_test.mjs tests/web/strip_comments_test.mjs tests/web/view_scale_test.mjs \
    tests/web/eslint.config.js; do
    [ "$file" = src/platform/web/folder_sync.js ] || files+=("$file")
done
tool="${1:-}"
case "$tool" in
    # The lint also reads the test helpers (lib.mjs and lib/), kept in their
    # own layout.
    eslint) run=("$here/node_modules/.bin/eslint" --max-warnings 0 --config "$here/eslint.config.js")
        files+=(tests/web/lib.mjs tests/web/lib/*.mjs) ;;
    prettier) run=("$here/node_modules/.bin/prettier" --check --config "$here/.prettierrc.json") ;;
    *) echo "usage: lint.sh eslint|prettier" >&2; exit 2 ;;
esac
if ! command -v node >/dev/null; then
    echo "FAIL: $tool cannot run: no node (Debian package nodejs)" >&2
    exit 1
fi
if [ ! -x "${run[0]}" ]; then
    echo "FAIL: $tool cannot run: no ${run[0]} (cd tests/web && npm ci)" >&2
    exit 1
fi
"${run[@]}" "${files[@]}" && echo "$tool: ${#files[@]} files, no findings"

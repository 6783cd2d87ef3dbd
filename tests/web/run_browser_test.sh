#!/usr/bin/env bash
# Runs one browser test script with node once everything it needs is there;
# otherwise fails, naming what is missing, so that a run meant to test the
# page never passes without it. Needs SNAKE_WEB_PAGE (the built page's
# folder) and SNAKE_WEB_TEST_PAGE (its test build's, whose clock the tests
# hold) in the environment, as CMake passes them.
# Usage: run_browser_test.sh SCRIPT.mjs
set -uo pipefail
script="$1"
here="$(cd "$(dirname "$0")" && pwd)"

missing=()
command -v node >/dev/null || missing+=("node (Debian package nodejs)")
# The engine (SNAKE_ENGINE): Chromium, Firefox ESR, or WebKitGTK's driver
# with its MiniBrowser, on an Xvfb display that the test starts.
case "${SNAKE_ENGINE:-chromium}" in
firefox)
    firefox="${FIREFOX:-/usr/bin/firefox-esr}"
    [ -x "$firefox" ] || missing+=("Firefox ESR (Debian package firefox-esr, or FIREFOX naming one)") ;;
webkit)
    [ -x "${WEBKIT_DRIVER:-/usr/bin/WebKitWebDriver}" ] ||
        missing+=("WebKitWebDriver (Debian package webkit2gtk-driver)")
    command -v Xvfb >/dev/null || missing+=("Xvfb (Debian package xvfb)")
    [ -f "$here/node_modules/selenium-webdriver/package.json" ] ||
        missing+=("the npm package selenium-webdriver in $here/node_modules (cd tests/web && npm ci)") ;;
*)
    chromium="${CHROMIUM:-}"
    [ -n "$chromium" ] || chromium="$(command -v chromium || command -v chromium-browser || true)"
    [ -n "$chromium" ] && [ -x "$chromium" ] || missing+=("Chromium (Debian package chromium, or CHROMIUM naming one)") ;;
esac
[ -f "$here/node_modules/playwright-core/package.json" ] ||
    missing+=("the npm package playwright-core in $here/node_modules (cd tests/web && npm ci)")
for variable in SNAKE_WEB_PAGE SNAKE_WEB_TEST_PAGE; do
    page="${!variable:-}"
    if [ -z "$page" ]; then
        missing+=("the built page: $variable is empty (configure with the release preset)")
        continue
    fi
    for file in index.html snake.js snake.wasm; do
        [ -f "$page/$file" ] || missing+=("the built page's $page/$file (scripts/web --build-only, which needs Emscripten)")
    done
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "FAIL: $(basename "$script") cannot run; missing:" >&2
    for thing in "${missing[@]}"; do echo "  $thing" >&2; done
    exit 1
fi
exec node "$script"

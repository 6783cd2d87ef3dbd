# The installation tests' tally: `check DESCRIPTION COMMAND...` runs the
# command and counts it as passed or failed; `finish` prints the closing
# "N passed, N failed" line and ends the script with its verdict.
failures=0 passes=0
check() {
    if "${@:2}"; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        echo "FAIL: $1" >&2
    fi
}
finish() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
    exit
}

#!/usr/bin/env bash
# Sorts the sanitizer logs in LOG_DIR: the one warning the tests cause on
# purpose (an allocation refused, as allocator_may_return_null makes it) is
# counted; anything else in a log is a report, whose first lines are shown.
# Prints "sanitizer: N known warnings (allocations refused on purpose), R
# reports" and exits 1 when R is not 0. Usage: check_logs.sh LOG_DIR
set -uo pipefail
logs="$1"
known='^==[0-9]+==WARNING: AddressSanitizer failed to allocate 0x[0-9a-f]+ bytes$'
warnings=0
reports=0
for log in "$logs"/*; do
    [ -e "$log" ] || continue
    if grep -qvE "$known" "$log"; then
        reports=$((reports + 1))
        echo "== sanitizer report $log" >&2
        head -n 40 "$log" >&2
    else
        warnings=$((warnings + $(grep -cE "$known" "$log")))
    fi
done
echo "sanitizer: $warnings known warnings (allocations refused on purpose), $reports reports"
[ "$reports" -eq 0 ]

#!/usr/bin/env bash
# Fails when the last ctest run in the given build folder skipped a test function that is not in
# tests/allowed-skips.txt; prints every skip it allowed, with its reason.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
log="${1:?build folder}/Testing/Temporary/LastTest.log"
allowed="$here/../tests/allowed-skips.txt"
# "<test> <function>" of each skip QtTest printed, e.g. "core.a.b followsTheSystem".
skips="$(awk '
  /^[0-9]+\/[0-9]+ Test: / { test = $3 }
  /^SKIP   : / { f = $3; sub(/^[^:]*::/, "", f); sub(/\(.*/, "", f); print test, f }
' "$log" | sort -u)"
status=0
while read -r test function; do
  [ -n "$test" ] || continue
  reason="$(awk -v t="$test" -v f="$function" '$1 == t && $2 == f { $1 = $2 = ""; sub(/^ +/, ""); print }' "$allowed")"
  if [ -n "$reason" ]; then
    echo "Allowed skip: $test $function ($reason)"
  else
    echo "Skip not allowed: $test $function (add it to tests/allowed-skips.txt with its reason, or make it run)" >&2
    status=1
  fi
done <<<"$skips"
exit "$status"

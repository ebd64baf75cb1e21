#!/usr/bin/env bash
# Builds Tovana with AddressSanitizer and UndefinedBehaviorSanitizer into ./build-sanitize (or
# $TOVANA_SANITIZE_DIR) and runs every test there. Fails on a failed test and on any sanitizer
# report, also one from a process whose exit nobody looked at; the reports are printed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${TOVANA_SANITIZE_DIR:-build-sanitize}"
cd "$here/.."
"$here/install-deps.sh" --tests "$build"
# The program and its tests; the benchmarks measure nothing in this build.
TOVANA_BUILD_DIR="$build" "$here/build.sh" -DTOVANA_SANITIZE=ON -DTOVANA_BUILD_TESTS=ON \
  -DTOVANA_BUILD_BENCHMARKS=OFF
cd "$build"
reports="$PWD/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# Leaks are looked for too: what Qt keeps until the end stays reachable through its globals, which
# LeakSanitizer does not count. What system libraries keep for good (fontconfig's caches) is
# suppressed by tests/lsan.supp; nothing of this program's code is.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$here/../tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
status=0
# The packaging checks look at files and at a packager's build of their own; nothing of this
# build runs in them.
ctest --output-on-failure --parallel "$(nproc)" --exclude-regex '^packaging\.' || status=$?
# LeakSanitizer says only this when a thread of a process that is ending cannot be stopped for
# the leak check (a killed child mid-exit); such a file holds no finding.
for report in "$reports"/*; do
  [ -f "$report" ] || continue
  if ! grep -qv 'Unable to get registers from thread' "$report"; then
    echo "(no finding in $report: $(head -n 1 "$report"))"
    rm -f "$report"
  fi
done
if compgen -G "$reports/*" >/dev/null; then
  for report in "$reports"/*; do
    echo "=== $report"
    cat "$report"
  done
  echo "Sanitizer reports: $(ls "$reports" | wc -l)" >&2
  exit 1
fi
exit "$status"

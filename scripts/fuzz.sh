#!/usr/bin/env bash
# Builds the fuzz targets with clang into ./build-fuzz (or $TOVANA_FUZZ_DIR) and runs each for
# the given number of seconds (60 when not given); naming targets after it runs only those:
#   ./scripts/fuzz.sh 3600 filtername snapshot
# Each target starts from its seeds in fuzz/corpus/<target>/ and keeps what it finds new in
# <build>/corpus/<target>/, so a later run goes on from there. A failing input stops its target
# and is written to <build>/findings/; the script then fails.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/.."
seconds="${1:-60}"
[ $# -gt 0 ] && shift
build="${TOVANA_FUZZ_DIR:-build-fuzz}"
"$here/install-deps.sh" --tests
TOVANA_BUILD_DIR="$build" "$here/build.sh" -DCMAKE_CXX_COMPILER=clang++ -DTOVANA_FUZZ=ON
cd "$root/$build"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/fuzz_*.cpp; do
    name="$(basename "$source" .cpp)"
    targets+=("${name#fuzz_}")
  done
fi
mkdir -p findings
failed=()
for target in "${targets[@]}"; do
  mkdir -p "corpus/$target"
  echo "=== fuzz_$target for ${seconds}s"
  # An input that takes over 10 s counts as a hang.
  "./fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="findings/$target-" "corpus/$target" "$root/fuzz/corpus/$target" ||
    failed+=("$target")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets with findings: ${failed[*]} (inputs in $PWD/findings)" >&2
  exit 1
fi

#!/usr/bin/env bash
# Sets up, builds and runs every test (offscreen, with a sandboxed home inside the build tree).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
build="${TOVANA_BUILD_DIR:-build}"
"$here/install-deps.sh" --tests "$build"
# Asked for explicitly, so a folder once configured without them gets them back. No debug
# information: it would be a third of the build's time, and the sanitized build has line tables.
"$here/build.sh" -DCMAKE_BUILD_TYPE=Release -DTOVANA_BUILD_TESTS=ON -DTOVANA_BUILD_BENCHMARKS=ON
cd "$build"
ctest --output-on-failure --parallel "$(nproc)"

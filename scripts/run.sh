#!/usr/bin/env bash
# Sets up, builds and starts Tovana; every argument is handed to it (files given are queued).
# Builds only the program, without tests and benchmarks, in a folder of its own (./build-app, or
# $TOVANA_APP_BUILD_DIR), so the test build in ./build keeps its own options.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${TOVANA_APP_BUILD_DIR:-build-app}"
"$here/install-deps.sh"
TOVANA_BUILD_DIR="$build" TOVANA_BUILD_TARGET=tovana "$here/build.sh" \
  -DTOVANA_BUILD_TESTS=OFF -DTOVANA_BUILD_BENCHMARKS=OFF >/dev/null
cd "$here/.."
exec "$build/src/tovana" "$@"

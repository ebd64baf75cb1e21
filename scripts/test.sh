#!/usr/bin/env bash
# Sets up, builds and runs every test (offscreen, with a sandboxed home inside the build tree).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/install-deps.sh"
"$here/build.sh"
cd "$here/../${TOVANA_BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)"

#!/usr/bin/env bash
# Sets up, builds and starts Tovana; every argument is handed to it (files given are queued).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/install-deps.sh"
"$here/build.sh" >/dev/null
exec "$here/../${TOVANA_BUILD_DIR:-build}/src/tovana" "$@"

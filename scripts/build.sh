#!/usr/bin/env bash
# Configures and builds Tovana into ./build (or $TOVANA_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${TOVANA_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
# A second pass resumes where the first stopped: a tool that died on a busy machine (moc has been
# seen to) gets another go, while a real compile error fails both passes.
cmake --build "$build" --parallel || cmake --build "$build" --parallel 2

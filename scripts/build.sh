#!/usr/bin/env bash
# Configures and builds Tovana into ./build (or $TOVANA_BUILD_DIR); arguments go to the configure
# step. $TOVANA_BUILD_TARGET builds that target alone instead of everything.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${TOVANA_BUILD_DIR:-build}"
target=()
[ -n "${TOVANA_BUILD_TARGET:-}" ] && target=(--target "$TOVANA_BUILD_TARGET")
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
# A second pass resumes where the first stopped: a tool that died on a busy machine (moc has been
# seen to) gets another go, while a real compile error fails both passes.
cmake --build "$build" "${target[@]}" --parallel || cmake --build "$build" "${target[@]}" --parallel 2

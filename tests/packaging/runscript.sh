#!/usr/bin/env bash
# The README's run command with stand-ins for cmake and dpkg-query: it configures a folder of its
# own without tests and benchmarks, builds the program alone and starts what it built with the
# arguments given. Usage: runscript.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/bin"
cat >"$work/bin/cmake" <<'STANDIN'
#!/usr/bin/env bash
printf '%s\n' "$*" >>"$CALLS"
if [ "$1" = "--build" ]; then
  mkdir -p "$2/src"
  printf '#!/bin/sh\necho "started: $*"\n' >"$2/src/tovana"
  chmod +x "$2/src/tovana"
fi
STANDIN
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
chmod +x "$work/bin/cmake" "$work/bin/dpkg-query"
export CALLS="$work/calls" PATH="$work/bin:$PATH" TOVANA_APP_BUILD_DIR="$work/app"
fail() { echo "run.sh: $*" >&2; cat "$CALLS" >&2; exit 1; }

out="$("$source/scripts/run.sh" "a b.mp4" --version)"
[ "$out" = "started: a b.mp4 --version" ] || fail "started with: $out"
[ "$(wc -l <"$CALLS")" -eq 2 ] || fail "expected one configure and one build"
configure="$(sed -n 1p "$CALLS")"
build="$(sed -n 2p "$CALLS")"
for want in "-B $work/app" "-DTOVANA_BUILD_TESTS=OFF" "-DTOVANA_BUILD_BENCHMARKS=OFF"; do
  [[ "$configure" == *"$want"* ]] || fail "configure lacks $want"
done
[[ "$build" == "--build $work/app --target tovana "* ]] || fail "builds more than the program"
echo "run.sh builds the program alone in its own folder"

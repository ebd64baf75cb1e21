#!/usr/bin/env bash
# The README's run command with stand-ins for cmake and dpkg-query: it configures a folder of its
# own without tests and benchmarks, builds the program alone and starts what it built with the
# arguments given; then, on a machine with nothing installed, what run.sh and the test set-up
# install. Usage: runscript.sh SOURCE_DIR WORK_DIR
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

# On a machine with nothing installed: run.sh installs only what the program needs, and the test
# set-up adds its tools and unpacks sshd instead of installing it. No service is enabled.
rm -rf "$work/app" && : >"$CALLS"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nprintf "apt-get %%s\\n" "$*" >>"$CALLS"\n[ "$1" = download ] && : >"$2"_1.deb\nexit 0\n' \
  >"$work/bin/apt-get"
printf '#!/bin/sh\nprintf "dpkg-deb %%s\\n" "$*" >>"$CALLS"\nmkdir -p "$3/usr/sbin" && printf "#!/bin/sh\\n" >"$3/usr/sbin/sshd" && chmod +x "$3/usr/sbin/sshd"\n' \
  >"$work/bin/dpkg-deb"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
for tool in systemctl deb-systemd-helper update-rc.d useradd; do
  printf '#!/bin/sh\nprintf "%s %%s\\n" "$*" >>"$CALLS"\n' "$tool" >"$work/bin/$tool"
done
chmod +x "$work/bin/"*
"$source/scripts/run.sh" >/dev/null
install="$(grep '^apt-get install' "$CALLS")" || fail "run.sh installed nothing on an empty machine"
for want in ffmpeg qt6-base-dev libsodium-dev; do
  [[ " $install " == *" $want "* ]] || fail "run.sh does not install $want"
done
testOnly=(openssh-server openssh-client clang libclang-rt-14-dev libavfilter-dev parallel rsync
  dbus-daemon appstream desktop-file-utils libwrap0)
for unwanted in "${testOnly[@]}"; do
  [[ " $install " != *" $unwanted "* ]] || fail "run.sh installs $unwanted, which only tests use"
done
! grep -Eq '^(systemctl|deb-systemd-helper|update-rc.d)' "$CALLS" || fail "run.sh enables a service"

: >"$CALLS"
(cd "$work" && "$source/scripts/install-deps.sh" --tests "$work/testbuild")
install="$(grep '^apt-get install' "$CALLS")" || fail "the test set-up installed nothing"
for want in "${testOnly[@]}"; do
  [ "$want" = openssh-server ] && continue
  [[ " $install " == *" $want "* ]] || fail "the test set-up does not install $want"
done
[[ " $install " != *" openssh-server "* ]] || fail "the test set-up installs openssh-server"
grep -q '^apt-get download openssh-server' "$CALLS" || fail "the test set-up does not fetch sshd"
[ -x "$work/testbuild/test-tools/openssh-server/usr/sbin/sshd" ] || fail "sshd is not unpacked"
! grep -Eq '^(systemctl|deb-systemd-helper|update-rc.d)' "$CALLS" || fail "a service is enabled"
echo "run.sh installs what the program needs; the tests' tools come with the test set-up alone"

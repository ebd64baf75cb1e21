#!/usr/bin/env bash
# Installs what Tovana needs from Debian 12's packages (with sudo when not root): to build and run
# the program, and with `--tests [BUILD_DIR]` also what only the tests, the fuzz targets and the
# farm test use. No service is installed or enabled: the farm test's sshd is unpacked from its
# package into BUILD_DIR/test-tools/openssh-server instead of being installed.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-image-formats-plugins qt6-qpa-plugins
  libgl-dev libsodium-dev ffmpeg fonts-noto-cjk qt6-translations-l10n
)
sshdInto=""
if [ "${1:-}" = "--tests" ]; then
  sshdInto="${2:-}"
  packages+=(
    dbus-daemon                    # the private session bus of the desktop tests
    appstream desktop-file-utils   # the packaging checks
    systemd                        # systemd-analyze, the user service's check
    parallel rsync openssh-client  # the farm test (GNU parallel over ssh)
    libwrap0                       # the unpacked sshd's one library openssh-client does not bring
    clang libclang-rt-14-dev libavfilter-dev # the fuzz targets (scripts/fuzz.sh)
    libavformat-dev libavcodec-dev libavutil-dev # the probe helper the tests build and use
  )
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
updated=""
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update
  updated=1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
[ -n "$sshdInto" ] || exit 0

# sshd from its package, unpacked and never installed: installing openssh-server would enable
# and start the system's ssh service.
server="$sshdInto/test-tools/openssh-server"
if [ ! -x "$server/usr/sbin/sshd" ]; then
  mkdir -p "$server.download"
  (cd "$server.download" && rm -f openssh-server_*.deb &&
    { apt-get download openssh-server 2>/dev/null ||
      { [ -z "$updated" ] && $sudo apt-get update >/dev/null && apt-get download openssh-server; }; })
  rm -rf "$server"
  dpkg-deb -x "$server.download"/openssh-server_*.deb "$server"
  rm -rf "$server.download"
fi
# As root, sshd drops its privileges to this user, as the package's installation would make it.
if [ "$(id -u)" -eq 0 ] && ! getent passwd sshd >/dev/null; then
  useradd --system --no-create-home --home-dir /run/sshd --shell /usr/sbin/nologin sshd
fi

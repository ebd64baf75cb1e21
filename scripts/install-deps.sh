#!/usr/bin/env bash
# Installs what Tovana needs from Debian 12's packages (with sudo when not root).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-image-formats-plugins qt6-qpa-plugins
  libgl-dev libsodium-dev ffmpeg fonts-noto-cjk dbus-daemon qt6-translations-l10n
  appstream desktop-file-utils systemd # the packaging checks (systemd-analyze for the user service)
  parallel rsync openssh-client openssh-server
  clang libclang-rt-14-dev libavfilter-dev # the fuzz targets (scripts/fuzz.sh)
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"

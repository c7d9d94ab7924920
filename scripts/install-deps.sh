#!/usr/bin/env bash
# Installs the Debian packages Quendrel builds, tests and runs with, when missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-translations-l10n libgl-dev libpng-dev libhwy-dev libmpfr-dev libgmp-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev ffmpeg
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool xclip x11-utils imagemagick openbox libx11-dev
  fonts-dejavu-core fonts-liberation fonts-wine
  desktop-file-utils mandoc help2man dpkg-dev file lintian devscripts appstream time
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

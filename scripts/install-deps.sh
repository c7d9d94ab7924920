#!/usr/bin/env bash
# Installs the Debian packages Quendrel builds, tests and runs with, when missing; with
# --cross ARCH (arm64 or i386) also what a cross build for that processor needs: Debian's
# cross compiler, the libraries of that architecture beside the host's (multiarch) and
# qemu-user, which runs its programs.
#   scripts/install-deps.sh [--cross arm64|i386]
set -euo pipefail

packages=(
  build-essential git procps xz-utils cmake g++ make pkg-config clang clang-format libclang-rt-14-dev lld
  qt6-base-dev qt6-translations-l10n libgl-dev libpng-dev libhwy-dev libmpfr-dev libgmp-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev ffmpeg
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool xclip x11-utils imagemagick openbox libx11-dev
  fonts-dejavu-core fonts-liberation fonts-wine
  desktop-file-utils mandoc help2man dpkg-dev debhelper file lintian devscripts appstream time
  python3 stress-ng
)

architecture=""
if [ "${1:-}" = "--cross" ]; then
  architecture=${2:-}
  case $architecture in
    arm64) compiler=g++-aarch64-linux-gnu ;;
    i386) compiler=g++-i686-linux-gnu ;;
    *)
      echo "install-deps.sh: --cross takes arm64 or i386, not '$architecture'" >&2
      exit 2
      ;;
  esac
  packages+=("$compiler" qemu-user)
  for library in libpng-dev libmpfr-dev libgmp-dev libgtest-dev zlib1g-dev; do
    packages+=("$library:$architecture")
  done
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
# A cross build's libraries are of an architecture dpkg must be told of first.
new_architecture=""
if [ -n "$architecture" ] && ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
  new_architecture=$architecture
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    add=""
    [ -z "$new_architecture" ] || add="dpkg --add-architecture $new_architecture && "
    echo "install-deps.sh: packages are missing and there is no sudo; as root, run:" \
      "${add}apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo="sudo"
fi
[ -z "$new_architecture" ] || $sudo dpkg --add-architecture "$new_architecture"

echo "Installing: ${missing[*]}"
apt=(apt-get -o DPkg::Lock::Timeout=600)
$sudo "${apt[@]}" update -qq
DEBIAN_FRONTEND=noninteractive $sudo "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

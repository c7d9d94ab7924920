#!/usr/bin/env bash
# Makes the upstream tarball that the Debian source package is built from,
# quendrel_VERSION.orig.tar.xz, in FOLDER (the folder above the tree unless given, where
# dpkg-buildpackage -S looks for it): the tree as a fresh clone holds it, with what is not
# committed yet, without debian/, under quendrel-VERSION/. The same tree gives the same file:
# the names are sorted, and every file is dated at the release in debian/changelog and owned
# by root.
#   scripts/make-orig-tarball.sh [FOLDER]
set -euo pipefail
tree=$(cd "$(dirname "$0")/.." && pwd)
folder=$(realpath "${1:-$tree/..}")
version=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)
upstream=${version%-*}
released=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Timestamp)
project=$(sed -n 's/^project(Quendrel VERSION \([^ ]*\) .*/\1/p' "$tree/CMakeLists.txt")
if [ "$upstream" != "$project" ]; then
  echo "make-orig-tarball.sh: debian/changelog names $upstream, the project is $project" >&2
  exit 1
fi

tarball="$folder/quendrel_$upstream.orig.tar.xz"
git -C "$tree" ls-files -z --cached --others --exclude-standard -- . ':!:debian' |
  LC_ALL=C sort -z |
  tar -C "$tree" --null --no-recursion -T - --transform "s,^,quendrel-$upstream/," \
    --mtime="@$released" --owner=0 --group=0 --numeric-owner --mode=go-w --format=gnu -cf - |
  xz -6 -T1 >"$tarball.part"
mv "$tarball.part" "$tarball"
echo "$tarball"

#!/usr/bin/env bash
# Installs the build into a scratch root as a user's `cmake --install` would, checks what
# landed there, and builds the Debian package.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
root="$work/root/usr"
for file in bin/quendrel bin/quendrel-render share/applications/quendrel.desktop \
  share/man/man1/quendrel-render.1 share/icons/hicolor/{48x48,128x128,256x256}/apps/quendrel.png; do
  [ -e "$root/$file" ] || fail "not installed: $file"
done

# The installed renderer draws exactly what the build tree's draws.
"$root/bin/quendrel-render" --format counts -o "$work/installed.counts"
"$build/tools/quendrel-render" --format counts -o "$work/built.counts"
cmp -s "$work/installed.counts" "$work/built.counts" || fail "installed renderer draws differently"

desktop-file-validate "$root/share/applications/quendrel.desktop" || fail "desktop entry"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/quendrel-render.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
# Every option of --help is documented in the man page.
for option in $("$build/tools/quendrel-render" --help | grep -o -E '^ +(-[a-z], )?--[a-z]+' | grep -o -E -- '--[a-z]+'); do
  man -l "$root/share/man/man1/quendrel-render.1" 2>/dev/null | grep -q -- "$option" || fail "man page lacks $option"
done

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null) || fail "cpack"
deb=$(ls "$work"/deb/quendrel_*.deb)
echo "Package: $(basename "$deb")"
dpkg-deb -c "$deb" | awk '{print "  " $6}'
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dependency in libpng16 libqt6widgets6 libtbb12 qt6-qpa-plugins fonts-wine; do
  grep -q "$dependency" <<<"$depends" || fail "the package does not depend on $dependency"
done

[ "$failures" -eq 0 ] && echo "installation: all checks passed"
exit "$failures"

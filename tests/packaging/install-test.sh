#!/usr/bin/env bash
# Installs the build into a scratch root as a user's `cmake --install` would, checks what
# landed there, builds the Debian package with CPack, twice, and holds it to Debian's own
# checks: lintian, hardening-check on its programs, the AppStream validator and man's warnings.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
root="$work/root/usr"
for file in bin/quendrel bin/quendrel-render \
  share/applications/org.quendrel.Quendrel.desktop share/metainfo/org.quendrel.Quendrel.metainfo.xml \
  share/man/man1/quendrel.1.gz share/man/man1/quendrel-render.1.gz \
  share/doc/quendrel/copyright share/doc/quendrel/changelog.gz \
  share/icons/hicolor/{48x48,128x128,256x256}/apps/quendrel.png; do
  [ -e "$root/$file" ] || fail "not installed: $file"
done

# The installed renderer draws exactly what the build tree's draws.
"$root/bin/quendrel-render" --format counts -o "$work/installed.counts"
"$build/tools/quendrel-render" --format counts -o "$work/built.counts"
cmp -s "$work/installed.counts" "$work/built.counts" || fail "installed renderer draws differently"

desktop-file-validate "$root/share/applications/org.quendrel.Quendrel.desktop" || fail "desktop entry"
appstreamcli validate --no-net --explain "$root/share/metainfo/org.quendrel.Quendrel.metainfo.xml" ||
  fail "AppStream file"

# Both man pages render without a warning, in the UTF-8 locale that the C library always has.
for page in quendrel quendrel-render; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page(1) warnings: $warnings"
done
rendered_page() { LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/share/man/man1/$1.1.gz" 2>/dev/null; }
# The renderer's texts are German where the program's are.
rendered_page quendrel-render | grep -q 'Gleitkommaüberlauf' ||
  fail "quendrel-render(1) does not show \"Gleitkommaüberlauf\""
# Every option of --help is documented in the man page.
for option in $("$build/tools/quendrel-render" --help | grep -o -E '^ +(-[a-z], )?--[a-z]+' | grep -o -E -- '--[a-z]+'); do
  rendered_page quendrel-render | grep -q -- "$option" || fail "man page lacks $option"
done

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null) || fail "cpack"
deb=$(ls "$work"/deb/quendrel_*.deb)
# Packed again elsewhere, in another time zone, the package is the same file: its dates are the
# release's, not the build's.
(cd "$build" && TZ=Pacific/Kiritimati cpack -G DEB -B "$work/again/deb" >/dev/null) || fail "cpack again"
cmp -s "$deb" "$(ls "$work"/again/deb/quendrel_*.deb)" || fail "two packs of one tree differ"
echo "Package: $(basename "$deb")"
dpkg-deb -c "$deb" | awk '{print "  " $6}'
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dependency in libpng16 libqt6widgets6 qt6-qpa-plugins fonts-wine qt6-translations-l10n; do
  grep -q "$dependency" <<<"$depends" || fail "the package does not depend on $dependency"
done
# The sweep's threads are the program's own.
! grep -q libtbb <<<"$depends" || fail "the package depends on oneTBB"

# One description for every package and software centre: the Debian package's, CPack's and the
# AppStream file's are the same text, the synopsis and then paragraph by paragraph.
source=$(cd "$(dirname "$0")/../.." && pwd)
sed -n '/^Description:/,$p' "$source/debian/control" | sed 's/^Description: //' >"$work/debian.description"
dpkg-deb -f "$deb" Description >"$work/cpack.description"
cmp -s "$work/debian.description" "$work/cpack.description" ||
  fail "debian/control's description is not CPack's: $(diff "$work/debian.description" "$work/cpack.description")"
# The AppStream file's summary and paragraphs, one line each, against the description's.
python3 - "$root/share/metainfo/org.quendrel.Quendrel.metainfo.xml" >"$work/appstream.description" <<'PYTHON'
import sys, xml.etree.ElementTree as tree
component = tree.parse(sys.argv[1]).getroot()
print(component.findtext("summary"))
for paragraph in component.find("description").iter("p"):
    print(" " + " ".join(paragraph.text.split()))
PYTHON
awk 'NR == 1 { print; next } /^ \.$/ { print line; line = ""; next }
  { line = line (line == "" ? "" : " ") substr($0, 2) } END { print line }' "$work/debian.description" |
  sed '2,$s/^/ /' >"$work/paragraphs.description"
cmp -s "$work/paragraphs.description" "$work/appstream.description" ||
  fail "the AppStream file's description is not the package's: $(diff "$work/paragraphs.description" "$work/appstream.description")"

# lintian as Debian 12 has it: not one error or warning, and no override without the reason
# for it on the line above.
status=0
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian" || true
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings"
dpkg-deb -x "$deb" "$work/unpacked"
for overrides in "$work"/unpacked/usr/share/lintian/overrides/*; do
  awk '!/^#/ && previous !~ /^# ./ { bad = 1; print "  without a reason: " $0 } { previous = $0 }
    END { exit bad }' "$overrides" || fail "a lintian override without its reason"
done

# The packaged programs carry Debian's hardening. One of hardening-check's checks cannot see it
# on Debian 12 and is left out: control flow protection, because Debian 12's C start files
# (Scrt1.o, crti.o, crtn.o) carry no CET marks, so no program linked there is marked, however
# its own code was compiled; that code's functions begin with endbr64 all the same, checked
# below on the build tree.
hardening-check --nocfprotection "$work/unpacked/usr/bin/quendrel-render" || fail "quendrel-render hardening"
hardening-check --nocfprotection "$work/unpacked/usr/bin/quendrel" || fail "quendrel hardening"
for program in mainwindow/quendrel tools/quendrel-render; do
  objdump -d --no-show-raw-insn --disassemble=main "$build/$program" | grep -A1 '<main>:' |
    grep -q endbr64 || fail "$program's main does not begin with endbr64"
done

[ "$failures" -eq 0 ] && echo "installation: all checks passed"
exit "$failures"

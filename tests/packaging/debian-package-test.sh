#!/usr/bin/env bash
# Builds the Debian package as Debian's own tools do: dpkg-buildpackage, as a user who is not
# root, in a clean copy of the tree, twice, in different folders and time zones; the two
# packages must be the same file. Then lintian must find nothing to say and the package's own
# test must pass on its programs. The builds leave out the tests (nocheck), which the build tree
# BUILD runs already; that dh_auto_test's selection of them holds every unit test that needs no
# display and no window test is checked on that tree.
#   debian-package-test.sh BUILD
set -euo pipefail
build=$(realpath "$1")
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The builder may not read the folder the test is started in (a checkout in root's home).
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# As root, everything runs as nobody, who may write in the scratch folder alone.
as_builder=(env HOME="$work/home")
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$work"
  as_builder=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${as_builder[@]}")
fi
"${as_builder[@]}" mkdir "$work/home"

# The tree as a fresh clone holds it, with what is not committed yet but not the build trees.
build_package() { # folder, time zone, build options
  local tree="$work/$1/quendrel"
  "${as_builder[@]}" mkdir -p "$tree"
  git -C "$source" ls-files -z --cached --others --exclude-standard |
    tar -C "$source" --null -T - -cf - | "${as_builder[@]}" tar -C "$tree" -xf -
  (cd "$tree" && "${as_builder[@]}" TZ="$2" DEB_BUILD_OPTIONS="$3 parallel=$(nproc)" \
    dpkg-buildpackage -us -uc -b >"$work/$1.log" 2>&1) ||
    { tail -40 "$work/$1.log"; fail "dpkg-buildpackage in $1"; return 1; }
}
offline=$(ctest --test-dir "$build" -N -L offline | sed -n 's/^Total Tests: //p')
[ "$offline" -gt 100 ] || fail "dh_auto_test would run $offline tests"
! ctest --test-dir "$build" -N -L offline | grep -q 'MainWindow\|Xvfb' ||
  fail "dh_auto_test would run a window test"

build_package first UTC nocheck || exit 1
build_package second/elsewhere Pacific/Kiritimati nocheck || exit 1

first=$(ls "$work"/first/quendrel_*.deb)
second=$(ls "$work"/second/elsewhere/quendrel_*.deb)
echo "Package: $(basename "$first")"
if ! cmp -s "$first" "$second"; then
  fail "two builds of one tree give different packages"
  # Which of their files differ, to start the search for the cause with.
  dpkg-deb -R "$first" "$work/first.unpacked" && dpkg-deb -R "$second" "$work/second.unpacked"
  diff -rq "$work/first.unpacked" "$work/second.unpacked" | sed 's/^/  /'
fi

status=0
"${as_builder[@]}" lintian --fail-on error,warning "$first" >"$work/lintian" 2>&1 || status=$?
cat "$work/lintian"
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings"

# The package's autopkgtest, on the programs the package holds.
dpkg-deb -x "$first" "$work/unpacked"
PATH="$work/unpacked/usr/bin:$PATH" AUTOPKGTEST_TMP="$work" sh "$source/debian/tests/reference-counts" ||
  fail "the package's reference counts"

[ "$failures" -eq 0 ] && echo "Debian package: all checks passed"
exit "$failures"

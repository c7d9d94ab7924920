#!/usr/bin/env bash
# Builds the Debian package as a packager does, with Debian's own tools, as a user who is not
# root: the upstream tarball from scripts/make-orig-tarball.sh, then `dpkg-buildpackage` of a
# clean copy of the tree, source and binary; then, in another folder and time zone, the binary
# package again from the source package alone. Both leave out the tests (nocheck), which the
# build tree runs already. The two packages must be the same file; the test programs the
# package's build configures must each be run by dh_auto_test; lintian, pedantic, must find
# nothing that debian/ does not explain; the programs must carry Debian's hardening and stack
# clash and control-flow protection; and the package's own test must pass on its programs.
#   debian-package-test.sh
set -euo pipefail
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
"${as_builder[@]}" mkdir "$work/home" "$work/first" "$work/second"

# dpkg-buildpackage in FOLDER: time zone, build options, its own options.
build_package() {
  (cd "$1" && "${as_builder[@]}" TZ="$2" DEB_BUILD_OPTIONS="$3 parallel=$(nproc)" \
    dpkg-buildpackage -us -uc "${@:4}" >"$work/$(basename "$(dirname "$1")").log" 2>&1) ||
    { tail -40 "$work/$(basename "$(dirname "$1")").log"; fail "dpkg-buildpackage in $1"; return 1; }
}

# The first build: the tree as a fresh clone holds it, with what is not committed yet but not
# the build trees, beside its upstream tarball; the source package and the binary one.
"$source/scripts/make-orig-tarball.sh" "$work/first" >/dev/null
"${as_builder[@]}" mkdir "$work/first/quendrel"
git -C "$source" ls-files -z --cached --others --exclude-standard |
  tar -C "$source" --null -T - -cf - | "${as_builder[@]}" tar -C "$work/first/quendrel" -xf -

# Configured as the package's build configures it with its tests, the tree builds no test
# program that is not the program of a test dh_auto_test runs (until a program is built, its
# GoogleTest tests stand in ctest's list as one named after it). CMake's file API names the
# programs and the folders they are made in.
configured="$work/first/quendrel/obj-configured"
"${as_builder[@]}" mkdir -p "$configured/.cmake/api/v1/query"
"${as_builder[@]}" touch "$configured/.cmake/api/v1/query/codemodel-v2"
(cd "$work/first/quendrel" && "${as_builder[@]}" DEB_BUILD_OPTIONS= \
  DH_OPTIONS=--builddirectory=obj-configured make -f debian/rules override_dh_auto_configure \
  >"$work/configure.log" 2>&1) || { tail -20 "$work/configure.log"; fail "dh_auto_configure"; }
"${as_builder[@]}" python3 - "$configured" <<'PYTHON' || fail "test programs that dh_auto_test would not run (above)"
import glob, json, os, subprocess, sys
build = sys.argv[1]
reply = os.path.join(build, ".cmake/api/v1/reply")
index = json.load(open(sorted(glob.glob(os.path.join(reply, "index-*.json")))[-1]))
model = json.load(open(os.path.join(reply, index["reply"]["codemodel-v2"]["jsonFile"])))
programs = set()
for target in model["configurations"][0]["targets"]:
    details = json.load(open(os.path.join(reply, target["jsonFile"])))
    if details["type"] == "EXECUTABLE" and details["paths"]["source"].startswith("tests"):
        programs.add(details["name"])
listed = json.loads(subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                                   check=True, capture_output=True, text=True).stdout)
run = {test["name"].removesuffix("_NOT_BUILT") if test["name"].endswith("_NOT_BUILT")
       else os.path.basename(test.get("command", [""])[0]) for test in listed["tests"]}
print("test programs:", " ".join(sorted(programs)))
if not programs or programs - run:
    print("built and not run:", " ".join(sorted(programs - run)) or "no test program at all")
    sys.exit(1)
PYTHON
"${as_builder[@]}" rm -rf "$configured"
build_package "$work/first/quendrel" UTC nocheck || exit 1

# The second: from the source package alone, elsewhere, in another time zone.
"${as_builder[@]}" dpkg-source -x "$work"/first/quendrel_*.dsc "$work/second/elsewhere" >/dev/null
build_package "$work/second/elsewhere" Pacific/Kiritimati nocheck -b || exit 1

first=$(ls "$work"/first/quendrel_*.deb)
second=$(ls "$work"/second/quendrel_*.deb)
echo "Package: $(basename "$first")"
if ! cmp -s "$first" "$second"; then
  fail "the package built from the tree and the one built from the source package differ"
  # Which of their files differ, to start the search for the cause with.
  dpkg-deb -R "$first" "$work/first.unpacked" && dpkg-deb -R "$second" "$work/second.unpacked"
  diff -rq "$work/first.unpacked" "$work/second.unpacked" | sed 's/^/  /'
fi

# lintian, pedantic, on the source package and the binary one: what it finds is either
# overridden in debian/, with the reason on the line above, or a failure.
status=0
"${as_builder[@]}" lintian -I --pedantic --fail-on error,warning,info,pedantic \
  "$work"/first/quendrel_*.dsc "$first" >"$work/lintian" 2>&1 || status=$?
cat "$work/lintian"
[ "$status" -eq 0 ] || fail "lintian reports tags that debian/ does not override"
for overrides in "$source/debian/quendrel.lintian-overrides" "$source/debian/source/lintian-overrides"; do
  awk '!/^#/ && previous !~ /^# ./ { bad = 1; print "  without a reason: " $0 } { previous = $0 }
    END { exit bad }' "$overrides" || fail "a lintian override without its reason in $overrides"
done

# The programs carry Debian's hardening. hardening-check sees no control-flow protection in any
# program linked on Debian 12, whose C start files carry no CET marks, nor stack clash
# protection where no function has a frame large enough to probe; the compilers' own record
# of their options, in the debugging symbols, shows both on every unit compiled, and main
# begins with endbr64 all the same.
dpkg-deb -x "$first" "$work/unpacked"
dpkg-deb -x "$(ls "$work"/first/quendrel-dbgsym_*.*deb)" "$work/symbols"
find "$work/symbols" -type f -exec readelf -z -p .debug_str {} \; 2>/dev/null |
  grep -o 'GNU C++.*' | sort -u >"$work/producers" || true
[ -s "$work/producers" ] || fail "no compile units in the debugging symbols"
for option in -fstack-clash-protection -fcf-protection; do
  ! grep -v -e "$option" "$work/producers" || fail "units compiled without $option (above)"
done
for program in "$work"/unpacked/usr/bin/* "$work"/unpacked/usr/libexec/quendrel/*; do
  name=$(basename "$program")
  hardening-check --quiet --nocfprotection "$program" || fail "$name: hardening"
  id=$(readelf -n "$program" | sed -n 's/.*Build ID: //p')
  main=$(nm "$work/symbols/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" | sed -n 's/^\([0-9a-f]*\) T main$/\1/p')
  objdump -d --no-show-raw-insn --start-address="0x$main" --stop-address="$((0x$main + 4))" "$program" |
    grep -q endbr64 || fail "$name: main does not begin with endbr64"
done

# The package's autopkgtest, on the programs the package holds.
PATH="$work/unpacked/usr/bin:$PATH" AUTOPKGTEST_TMP="$work" sh "$source/debian/tests/reference-counts" ||
  fail "the package's reference counts"

[ "$failures" -eq 0 ] && echo "Debian package: all checks passed"
exit "$failures"

#!/usr/bin/env bash
# Draws a table of views and reads a table of texts with this build's quendrel-render and with
# a reference one (amd64's, whose arithmetic is the x87 unit's), and fails unless every
# picture's counts, every reading and every exit status agree byte for byte:
#   reference-test.sh REFERENCE RENDER [EMULATOR...]
# RENDER runs through the emulator where one is named, as the programs of a cross build do.
set -uo pipefail
reference=$1
render=$2
shift 2
emulator=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
compared=0
failures=0

# Runs both with the same arguments and compares standard output, standard error and status;
# the kernel that --describe names is the processor's own and is left out.
compare() {
  "$reference" "$@" >"$work/expected.out" 2>"$work/expected.err"
  local expected=$?
  "${emulator[@]}" "$render" "$@" >"$work/actual.out" 2>"$work/actual.err"
  local actual=$?
  sed -i '/^kernel /d' "$work/expected.out" "$work/actual.out"
  compared=$((compared + 1))
  if [ "$expected" -ne "$actual" ] || ! cmp -s "$work/expected.out" "$work/actual.out" ||
    ! cmp -s "$work/expected.err" "$work/actual.err"; then
    echo "FAIL: $*: status $actual against $expected; $(cmp "$work/expected.out" "$work/actual.out" 2>&1 | head -1)"
    failures=$((failures + 1))
  fi
}

# a, b, delta and size: the views of docs/performance.md (the seahorse valley's first 64 rows),
# views at random places on the boundary of the set and random scales, deep zooms, views whose
# sweep overflows in the first pixel, part of the way through or where its real part leaves the
# double range, tiny and large coordinates, subnormal steps and steps leftwards and upwards.
views=(
  "-2.3 -1.3 0.005 769x559"
  "-0.75 -0.1 0.0002 769x559"
  "-0.2 -0.2 0.0005 769x559"
  "-0.7525 0.12 3e-6 4096x64"
  "-0.0421907496061 -0.652388673288 2.9e-06 100x39"
  "-0.514741282421 0.542596746487 0.00315 63x41"
  "-0.728476129207 -0.175294923986 3.23e-07 65x33"
  "0.112676082833 -0.648057056989 0.000467 60x64"
  "0.273905787412 -0.00761258103159 6.7e-06 55x37"
  "-1.01022560704 -0.252518612042 2.39e-05 62x44"
  "0.358441260246 0.294272205958 0.000195 105x60"
  "-0.682275997256 -0.29505337754 7.93e-07 99x77"
  "-0.313860070295 -0.682084569602 0.000792 54x68"
  "-1.18389352382 0.219707957869 0.000423 82x38"
  "-0.418435651348 0.586570557729 0.00151 110x39"
  "-0.620322830861 0.43920921629 0.00065 97x57"
  "-0.247035797419 -0.643353234104 4.21e-05 62x68"
  "-1.20532792599 0.15966275268 0.000375 72x32"
  "0.401128952715 -0.22557376973 3.04e-05 50x79"
  "0.265821196048 0.485668364865 0.00132 92x63"
  "-0.743643887 0.131825904 9.78e-14 63x34"
  "0.360240443437 -0.641313061064 2.55e-15 71x49"
  "-1.25 1e-13 4.71e-14 49x38"
  "-0.1011 0.9563 5.95e-15 61x40"
  "3.4028234e38 0 1e30 40x30"
  "-3.4028235e38 -1 5e29 30x20"
  "0 3.40282e38 1e32 20x30"
  "1e39 0 1 10x10"
  "-2 -1.7e308 1e307 10x10"
  "1.7976931348623157e308 0 1e292 10x10"
  "1e-30 -1e-30 3e-32 40x30"
  "-1e-300 1e-300 1e-302 20x20"
  "4.9e-324 0 4.9e-324 16x16"
  "1.2 1.3 -0.01 80x60"
  "-0.75 0.1 -0.0002 64x48"
  "-40 -30 1 80x60"
)

# Texts whose conversion is delicate: the last bit of the 64-bit digits, ties of the store into
# a double, the ends of the double and extended ranges, subnormals, long texts.
texts=(
  "9007199254740993.0000000001"
  "-2.3"
  "0.005"
  "0.1"
  "0.30000000000000004"
  "123456789012345678901234567890"
  "9.999999999999999999E22"
  "3.4028235677973366E38"
  "1.7976931348623157E308"
  "1.7976931348623158E308"
  "1.797693134862315807E308"
  "2.2250738585072011E-308"
  "2.2250738585072012E-308"
  "4.9406564584124654E-324"
  "2.4703282292062327E-324"
  "2.4703282292062328E-324"
  "1E-400"
  "1E-4950"
  "1E4932"
  "1E4933"
  "-0"
  "  +.5  "
  "1$(printf '0%.0s' {1..400})"
  "0.$(printf '0%.0s' {1..300})17"
  "$(printf '9%.0s' {1..60}).$(printf '3%.0s' {1..60})E-40"
)

for view in "${views[@]}"; do
  read -r a b delta size <<<"$view"
  compare --a "$a" --b "$b" --delta "$delta" --size "$size" --format counts -o -
done
for text in "${texts[@]}"; do
  compare --a "$text" --describe
done
compare --separator , --a -2,3 --b -1,3 --delta 0,005 --describe
# The views of a zoom's frames, which its path computes in the machine's long double and its
# libm: in, out, and from a view a few ulps wide out to a wide one.
zooms=(
  "--size 64x48 --to-a -0.74722 --to-b 0.1113 --to-delta 2e-5 --frames 300"
  "--a -0.7525 --b 0.12 --delta 3e-6 --to-a -2.3 --to-b -1.3 --to-delta 0.005 --frames 500"
  "--size 769x1 --a 0.2594272033454302 --b 0 --delta 7.605e-17 --to-a 0 --to-b 0 --to-delta 1e-3 --frames 400"
)
for zoom in "${zooms[@]}"; do
  # shellcheck disable=SC2086 # the words of the zoom's arguments
  compare $zoom --describe -o "$work/zoom.mkv"
done

echo "$compared comparisons, $failures failed"
[ "$failures" -eq 0 ]

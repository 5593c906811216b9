#!/bin/sh
# Usage: png_windows_compare.sh WINDOWS_BIN NATIVE_BIN WORK_FOLDER
# Every PNG the project keeps (the PNG fuzz seeds and crashers and
# tests/fixtures/png_suite) through morph.exe under wine64, whose oxPNG.dll decodes
# with stb_image, and through the native morph, whose oxPNG.so decodes with
# libpng. Each file is converted to 32-bit RGBA and to 4- and 8-bit colour
# index (which keeps a palette image's own indices): both builds must write
# the same bank bytes and print the same lines with the same status, or
# refuse the file alike.
set -eu
windows_bin=$(cd "$1" && pwd) native_bin=$(cd "$2" && pwd) work=$3
root=$(cd "$(dirname "$0")/.." && pwd)
runner=$root/cmake/wine-run.sh
prefix=$(dirname "$windows_bin")/wine

rm -rf "$work"
mkdir -p "$work/windows" "$work/native"
work=$(cd "$work" && pwd)
fail() { echo "png_windows_compare: $*" >&2; exit 1; }

files=0 read=0
for file in "$root"/fuzz/corpus/png_fuzz/* "$root"/fuzz/regressions/png_fuzz/* "$root"/tests/fixtures/png_suite/*.png; do
  # morph picks the plug-in by extension: every copy ends in .png.
  name=$(basename "$file" .png).png
  cp "$file" "$work/windows/$name"
  cp "$file" "$work/native/$name"
  files=$((files + 1))
  for target in "RGBA 32" "CI 4" "CI 8"; do
    set -- $target
    windows_status=0 native_status=0
    # The Windows console ends its lines with CR LF.
    (cd "$work/windows" && "$runner" "$prefix" "$windows_bin/morph.exe" -f "$1" -s "$2" -t C -o out.rpz "$name") \
      >"$work/windows.raw" 2>&1 || windows_status=$?
    # morph.exe prints a line on every failure; a failure with no output at
    # all is Wine's (seen rarely) and gets one more run.
    if [ "$windows_status" != 0 ] && [ ! -s "$work/windows.raw" ]; then
      echo "png_windows_compare: $name ($target): Wine ended morph.exe with $windows_status and no output; run again"
      windows_status=0
      (cd "$work/windows" && "$runner" "$prefix" "$windows_bin/morph.exe" -f "$1" -s "$2" -t C -o out.rpz "$name") \
        >"$work/windows.raw" 2>&1 || windows_status=$?
    fi
    tr -d '\r' <"$work/windows.raw" >"$work/windows.log"
    (cd "$work/native" && "$native_bin/morph" -f "$1" -s "$2" -t C -o out.rpz "$name") \
      >"$work/native.log" 2>&1 || native_status=$?
    [ "$windows_status" = "$native_status" ] ||
      fail "$name ($target): morph.exe ended with $windows_status, morph with $native_status"
    cmp -s "$work/windows.log" "$work/native.log" ||
      fail "$name ($target): the two printed different lines: $(cat "$work/windows.log") / $(cat "$work/native.log")"
    if [ "$native_status" = 0 ]; then
      cmp -s "$work/windows/out.rpz" "$work/native/out.rpz" || fail "$name ($target): the banks differ"
      read=$((read + 1))
    fi
    rm -f "$work/windows/out.rpz" "$work/native/out.rpz"
  done
done
[ "$files" -gt 90 ] || fail "only $files PNG files found"
echo "png_windows_compare: $files PNG files, $read conversions, the same banks and messages from morph.exe and morph"

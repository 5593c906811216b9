#!/bin/sh
# Usage: windows_e2e.sh WINDOWS_BIN NATIVE_BIN WORK_FOLDER
# The Windows programs end to end under wine64: draw_samples.exe draws the
# sample images, glance.exe converts them with morph.exe (through its ox*.dll
# loaders) and shows them with loupe.exe. The same run is made with the
# native programs of NATIVE_BIN, whose banks and previews the native
# end-to-end test checks in depth; the Windows run must give the same sample
# images and texture bank byte for byte, and PNG files (sample and preview) of
# the same pixels: the Windows builds compress them with zlib, the Linux ones
# with ISA-L, so their bytes may differ (NATIVE_BIN/same_png_pixels compares).
set -eu
windows_bin=$(cd "$1" && pwd) native_bin=$(cd "$2" && pwd) work=$3
runner=$(cd "$(dirname "$0")/../cmake" && pwd)/wine-run.sh
prefix=$(dirname "$windows_bin")/wine

rm -rf "$work"
mkdir -p "$work/windows" "$work/native"
work=$(cd "$work" && pwd)
fail() { echo "windows_e2e: $*" >&2; exit 1; }

"$runner" "$prefix" "$windows_bin/draw_samples.exe" "$work/windows" >"$work/windows.draw.log" ||
  fail "draw_samples.exe failed: $(cat "$work/windows.draw.log")"
"$native_bin/draw_samples" "$work/native" >"$work/native.draw.log" || fail "native draw_samples failed"
# The same pixels for a PNG file, the same bytes for any other.
same() {
  case $1 in
  *.png) "$native_bin/same_png_pixels" "$work/windows/$1" "$work/native/$1" ;;
  *) cmp -s "$work/windows/$1" "$work/native/$1" ;;
  esac
}
for image in picture.bmp picture.rgb picture.png sprite.bmp sprite.rgb backdrop.bmp; do
  same "$image" || fail "$image differs between the Windows and native builds"
done

# Every input format the Windows build reads, pieces, a background input.
set -- -f CI -s 4 -w 64 -h 64 picture.bmp picture.png sprite.rgb sprite.bmp -B backdrop.bmp
status=0
(cd "$work/windows" && "$runner" "$prefix" "$windows_bin/glance.exe" "$@") >"$work/windows.log" 2>&1 || status=$?
[ "$status" = 0 ] || { iconv -f CP932 -t UTF-8 "$work/windows.log" || cat "$work/windows.log"; fail "glance.exe ended with status $status"; }
(cd "$work/native" && "$native_bin/glance" "$@") >"$work/native.log" 2>&1 || fail "native glance failed"

# glance printed each command line: the converter by its full Windows path.
grep -q '^"[A-Z]:\\.*\\morph\.exe" -f CI -s 4 -t C -w 64 -h 64 -o "[A-Z]:\\.*\\kzt[0-9A-Fa-f]*\.rpz" "picture\.bmp"' \
  "$work/windows.log" || fail "no converter command line for picture.bmp in the output"
grep -q '^loupe -o "out\.bin" "' "$work/windows.log" || fail "no viewer command line in the output"
[ "$(grep -c 'morph' "$work/windows.log")" -ge 5 ] || fail "fewer converter runs than inputs"

for result in out.bin out.png; do
  [ -s "$work/windows/$result" ] || fail "glance.exe made no $result"
  same "$result" || fail "$result differs between the Windows and native builds"
done
# morph.exe alone with the options of sets, mipmaps, tiles and the outputs
# for a game build: the same bytes as the native morph.
morph_both() {  # morph_both ARGS...: morph.exe and the native morph in their folders
  status=0
  (cd "$work/windows" && "$runner" "$prefix" "$windows_bin/morph.exe" "$@") >"$work/windows.morph.log" 2>&1 || status=$?
  # morph.exe prints a line on every failure; a failure with no output at all
  # is Wine's (seen rarely) and gets one more run.
  if [ "$status" != 0 ] && [ ! -s "$work/windows.morph.log" ]; then
    echo "windows_e2e: Wine ended morph.exe with $status and no output; run again"
    status=0
    (cd "$work/windows" && "$runner" "$prefix" "$windows_bin/morph.exe" "$@") >"$work/windows.morph.log" 2>&1 ||
      status=$?
  fi
  [ "$status" = 0 ] || fail "morph.exe $* failed: $(cat "$work/windows.morph.log")"
  (cd "$work/native" && "$native_bin/morph" "$@") >"$work/native.morph.log" 2>&1 || fail "native morph $* failed"
}
morph_both -f CI -s 4 --banks --mipmaps auto --mip-filter kaiser --emit raw,c,json --write-palette set.gpl \
  -o set.rpz picture.bmp sprite.bmp backdrop.bmp
morph_both -f RGBA -s 16 --layout 1 --quality best --dither ordered --emit raw -o tiles.rpz picture.png
for result in set.rpz set.texels.bin set.palettes.bin set.h set.json set.gpl tiles.rpz tiles.texels.bin; do
  same "$result" || fail "$result differs between the Windows and native builds"
done

# No output of morph.exe replaces an input, however its name is spelt: files
# are compared by volume serial and file index, so another case, ".\\", "..\\",
# a full path from the drive Z: and an 8.3 short name all reach the input.
# Each run is refused with one line before anything is written.
refused() { # refused SPELLING INPUT ARGS...: morph.exe ARGS INPUT is refused, naming SPELLING
  spelling=$1 input=$2
  shift 2
  cp "$work/windows/$input" "$work/kept"
  status=0
  (cd "$work/windows" && "$runner" "$prefix" "$windows_bin/morph.exe" -f CI -s 4 "$@" "$input") >"$work/refused.log" 2>&1 ||
    status=$?
  said=$(tr -d '\r' <"$work/refused.log")
  [ "$status" = 1 ] && [ "$said" = "morph: \"$spelling\" is the input and would be overwritten." ] ||
    fail "morph.exe $* $input ended with status $status: $said"
  cmp -s "$work/kept" "$work/windows/$input" || fail "morph.exe $* $input replaced the input"
  [ ! -e "$work/windows/refused.rpz" ] || fail "morph.exe $* $input wrote refused.rpz"
}
cp "$work/windows/picture.png" "$work/windows/a long picture name.png"
short=$("$runner" "$prefix" winepath -s "$work/windows/a long picture name.png" | tr -d '\r')
case $short in *~*) ;; *) fail "no 8.3 short name for \"a long picture name.png\": $short" ;; esac
full="Z:$(printf '%s' "$work/windows/picture.png" | tr / '\\')"
for spelling in PICTURE.PNG '.\picture.png' '..\WINDOWS\picture.png' "$full" "$short"; do
  input=picture.png
  [ "$spelling" != "$short" ] || input="a long picture name.png"
  refused "$spelling" "$input" -o "$spelling"
  refused "$spelling" "$input" --write-palette "$spelling" -o refused.rpz
  refused "$spelling" "$input" -M "$spelling" -o refused.rpz
done
rm -f "$work/windows/a long picture name.png"

leftover=$(find "$work/windows" -name 'kzt*' | head -1)
[ -z "$leftover" ] || fail "temporary file left: $leftover"

echo "windows_e2e: glance.exe, morph.exe and loupe.exe made the same texture bank and preview as the native build," \
  "and morph.exe the same sets, chains, tiles and game-build files, and never replaced an input"

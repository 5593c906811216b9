#!/bin/sh
# Usage: determinism_check.sh WORK_FOLDER BIN...
# The same inputs and options give the same bytes, run after run and from
# builds by different compilers: the first BIN's draw_samples draws the
# sample images; every BIN's morph converts each of them to a table of texel
# types, arrangements and options (twice with the first BIN), into sets of
# them all, and every BIN's glance makes a bank and preview of them all; each output must equal the first BIN's.
set -eu
work=$1
shift
[ "$#" -ge 2 ] || { echo "usage: determinism_check.sh WORK_FOLDER BIN BIN..." >&2; exit 2; }
fail() { echo "determinism_check: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work/images"
work=$(cd "$work" && pwd)
reference=$(cd "$1" && pwd)
"$reference/draw_samples" "$work/images" >/dev/null || fail "draw_samples failed"

# Each texel type, with pieces and a background, over every loader.
conversions='RGBA16:-f RGBA -s 16
RGBA32:-f RGBA -s 32 -w 48 -h 40 --emit raw,c,json --endian little
YUV16:-f YUV -s 16
CI4:-f CI -s 4 -w 64 -h 64 --emit raw,c,json
CI8I:-f CI -s 8 -t I
IA8:-f IA -s 8
IA16:-f IA -s 16 -B
I4:-f I -s 4
RGBA16M:-f RGBA -s 16 --mipmaps auto --mip-filter kaiser --layout 1
CI8M:-f CI -s 8 --quality best --dither floyd-steinberg --mipmaps auto --emit c
CI4T:-f CI -s 4 --layout 0 --bleed'
run() {  # run BIN OUT_FOLDER
  mkdir -p "$2"
  for image in picture.png picture.bmp picture.rgb sprite.bmp sprite.rgb sprite.png backdrop.bmp; do
    printf '%s\n' "$conversions" | while IFS=: read -r name options; do
      # shellcheck disable=SC2086 # the options are words
      "$1/morph" $options -o "$2/$image.$name.rpz" "$work/images/$image" >"$2.log" 2>&1 ||
        fail "$1/morph $options $image failed: $(cat "$2.log")"
    done
  done
  # Sets of every image: one palette, and the banks of one palette.
  (cd "$work/images" && "$1/morph" -f CI -s 8 --shared-palette --quality best --pin 0=transparent \
    -o "$2/set-shared.rpz" picture.png picture.bmp sprite.bmp sprite.rgb sprite.png backdrop.bmp &&
    "$1/morph" -f CI -s 4 -t I --banks --write-palette "$2/set-banks.gpl" -o "$2/set-banks.rpz" \
      picture.png picture.rgb sprite.bmp sprite.png backdrop.bmp) >"$2.log" 2>&1 ||
    fail "$1/morph of the sets failed: $(cat "$2.log")"
  (cd "$work/images" && "$1/glance" -f CI -s 4 -w 64 -h 64 -o "$2/all.bin" picture.png sprite.rgb sprite.bmp \
    -B backdrop.bmp) >"$2.log" 2>&1 || fail "$1/glance failed"
}
run "$reference" "$work/first"
run "$reference" "$work/again"
diff -r "$work/first" "$work/again" >/dev/null || fail "two runs of $reference differ"
for bin in "$@"; do
  [ "$bin" = "$1" ] && continue
  other=$(cd "$bin" && pwd)
  run "$other" "$work/other"
  for file in "$work/other"/*; do
    cmp -s "$file" "$work/first/$(basename "$file")" || fail "$(basename "$file") differs between $reference and $other"
  done
  rm -rf "$work/other"
done
echo "determinism_check: $(ls "$work/first" | grep -c 'rpz$') banks, a bank and a preview: the same bytes from every build"

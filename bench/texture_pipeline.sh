#!/bin/sh
# Usage: bench/texture_pipeline.sh BUILD_DIR [COUNT]
# The asset pipeline at scale (a benchmark, not a test): BUILD_DIR (such as
# build/release) is installed into a prefix under BUILD_DIR/texture-pipeline,
# COUNT (1000) different 128x128 24-bit BMP images are generated, and a
# project converts them with texelkit_add_textures to CI 8-bit banks with
# Ninja: a full build at -j1, the same from clean at -j2, then one image
# touched and rebuilt, which must run exactly one conversion. Prints the three
# wall times.
set -eu
build=$(cd "$1" && pwd)
count=${2:-1000}
work=$build/texture-pipeline
fail() { echo "texture_pipeline: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work/images" "$work/project"
cmake --install "$build" --prefix "$work/prefix" >/dev/null

python3 - "$work/images" "$count" <<'PY'
import struct, sys
folder, count = sys.argv[1], int(sys.argv[2])
size = 128
row = size * 3
header = b"BM" + struct.pack("<IHHI", 54 + row * size, 0, 0, 54) + struct.pack(
    "<IiiHHIIiiII", 40, size, size, 1, 24, 0, row * size, 2835, 2835, 0, 0)
for n in range(count):
    pixels = bytearray(row * size)
    for y in range(size):
        for x in range(size):
            i = y * row + x * 3
            pixels[i] = (x * 2 + n) & 255
            pixels[i + 1] = (y * 2 + n * 7) & 255
            pixels[i + 2] = ((x ^ y) + n * 13) & 255
    with open(f"{folder}/image{n:04d}.bmp", "wb") as out:
        out.write(header + pixels)
PY

cat >"$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(texture_pipeline NONE)
find_package(texelkit REQUIRED CONFIG)
file(GLOB images $work/images/*.bmp)
texelkit_add_textures(textures ALL OUTPUT_DIR banks FORMAT CI BITS 8 SOURCES \${images})
CMAKE
cmake -S "$work/project" -B "$work/out" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null

timed() {  # timed LABEL COMMAND...: runs it, keeps its output, prints the wall time
  label=$1
  shift
  start=$(date +%s.%N)
  "$@" >"$work/$label.log" 2>&1 || fail "$label failed: $(tail -5 "$work/$label.log")"
  end=$(date +%s.%N)
  conversions=$(grep -c 'Converting texture' "$work/$label.log" || true)
  printf '%-8s %8.2f s  %5s conversions\n' "$label" "$(awk "BEGIN { print $end - $start }")" "$conversions"
}
echo "$count images of 128x128 to CI 8-bit banks, Ninja:"
timed j1 ninja -C "$work/out" -j1
ninja -C "$work/out" -t clean >/dev/null
timed j2 ninja -C "$work/out" -j2
touch "$work/images/image0000.bmp"
timed touched ninja -C "$work/out" -j2
[ "$(grep -c 'Converting texture' "$work/touched.log")" = 1 ] || fail "the touched rebuild did not run exactly one conversion"

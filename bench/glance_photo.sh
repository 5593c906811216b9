#!/usr/bin/env bash
# Whole-process timing of the tool chain on large pictures, beside pngquant
# doing a comparable whole job on the same files: photo-like PNGs of 4096x4096
# and 2048x2048 (drawn by draw_samples) through `glance -f CI -s 8`, `-f RGBA
# -s 16` and `-f RGBA -s 32`, and through morph and loupe each alone (loupe on
# the bank morph made), against `pngquant --speed 10 --nofs 256`. Each figure
# is the median of RUNS runs taken in turns; the ratios are to pngquant's
# median of the same run, and peak is the largest resident size of any one
# process of the command, also as a multiple of the picture's RGBA8888 bytes.
#
#   bench/glance_photo.sh [RUNS]      (after `make release` and `make deps-bench`)
#
# BIN may name another folder of programs (default build/release/bin), and
# PHOTOS a folder of photo4096.png and photo2048.png to use instead of drawing
# them (the photos' own compression changes how fast they decode).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
bin=$(cd "${BIN:-build/release/bin}" 2>/dev/null && pwd) || {
  echo "no programs in ${BIN:-build/release/bin}: run make release first" >&2
  exit 1
}
for program in glance morph loupe draw_samples oxPNG.so; do
  [ -e "$bin/$program" ] || { echo "$bin/$program is missing: run make release first" >&2; exit 1; }
done
photos=""
if [ -n "${PHOTOS:-}" ]; then
  photos=$(cd "$PHOTOS" 2>/dev/null && pwd) || { echo "no folder $PHOTOS" >&2; exit 1; }
fi
for tool in pngquant /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run make deps-bench first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
sizes=(4096 2048)
targets=("CI 8 -t C" "RGBA 16" "RGBA 32")
for size in "${sizes[@]}"; do
  if [ -n "$photos" ]; then
    cp "$photos/photo$size.png" .
  else
    "$bin/draw_samples" --photo "$size" "photo$size.png" >/dev/null
  fi
done
echo "$(nproc) cores; $runs runs each; medians of wall-clock seconds"

# Runs a command under /usr/bin/time; appends "seconds peak-KiB" to FILE.
timed() {
  local file=$1
  shift
  /usr/bin/time -f '%e %M' -o time.out "$@" >run.log 2>&1 || {
    cat run.log >&2
    echo "failed: $*" >&2
    exit 1
  }
  cat time.out >>"$file"
}

for ((run = 1; run <= runs; run++)); do
  for size in "${sizes[@]}"; do
    timed "pngquant.$size" pngquant --speed 10 --nofs 256 --force --output pq.png "photo$size.png"
    for target in "${targets[@]}"; do
      read -r fmt bits palette <<<"$target"
      name="$size.$fmt$bits"
      # glance passes -t C for CI itself; morph alone needs it.
      timed "glance.$name" "$bin/glance" -f "$fmt" -s "$bits" "photo$size.png"
      [ -s out.bin ] && [ -s out.png ] || { echo "glance made no output" >&2; exit 1; }
      # shellcheck disable=SC2086
      timed "morph.$name" "$bin/morph" -f "$fmt" -s "$bits" $palette -o photo.rpz "photo$size.png"
      timed "loupe.$name" "$bin/loupe" -o loupe.bin photo.rpz
      cmp -s loupe.bin out.bin || { echo "loupe alone made another bank than glance" >&2; exit 1; }
    done
  done
done

# The median of column COLUMN of FILE.
median() { awk -v c="$2" '{print $c}' "$1" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

printf '%-6s %-8s %8s %8s %8s %9s %6s %6s %6s %s\n' size target glance morph loupe pngquant glance/ loupe/ morph/ \
  "peak MiB (x RGBA8888) glance morph loupe"
for size in "${sizes[@]}"; do
  pq=$(median "pngquant.$size" 1)
  rgba_kib=$((size * size * 4 / 1024))
  for target in "${targets[@]}"; do
    read -r fmt bits _ <<<"$target"
    name="$size.$fmt$bits"
    g=$(median "glance.$name" 1) m=$(median "morph.$name" 1) l=$(median "loupe.$name" 1)
    peaks=""
    for program in glance morph loupe; do
      kib=$(median "$program.$name" 2)
      peaks="$peaks $((kib / 1024)) ($(ratio "$kib" "$rgba_kib"))"
    done
    printf '%-6s %-8s %8s %8s %8s %9s %6s %6s %6s%s\n' "$size²" "$fmt$bits" "$g" "$m" "$l" "$pq" \
      "$(ratio "$g" "$pq")" "$(ratio "$l" "$pq")" "$(ratio "$m" "$pq")" "$peaks"
  done
done
echo "out.png of the last run: $(stat -c %s out.png) bytes; pq.png: $(stat -c %s pq.png) bytes"

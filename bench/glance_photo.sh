#!/usr/bin/env bash
# Whole-process timing of the tool chain on a large picture: a 4096x4096
# photo-like PNG (drawn by draw_samples) through `glance -f CI -s 8`, that is
# oxPNG, the 8-bit colour palette builder, the bank writer and loupe's
# preview. Runs of the release build; prints each run's wall-clock time.
#
#   bench/glance_photo.sh [RUNS]      (after `make release`)
#
# BIN may name another folder of programs (default build/release/bin).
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/draw_samples" --photo 4096 "$work/photo.png" >/dev/null
echo "photo.png: 4096x4096, $(stat -c %s "$work/photo.png") bytes; $(nproc) cores"

cd "$work"
TIMEFORMAT='%R'
for ((run = 1; run <= runs; run++)); do
  rm -f out.bin out.png
  seconds=$({ time "$bin/glance" -f CI -s 8 photo.png >glance.log; } 2>&1) || {
    cat glance.log
    exit 1
  }
  [ -s out.bin ] && [ -s out.png ] || { echo "glance made no output" >&2; exit 1; }
  echo "run $run: ${seconds} s"
done
echo "out.bin: $(stat -c %s out.bin) bytes, out.png: $(stat -c %s out.png) bytes"

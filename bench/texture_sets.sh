#!/usr/bin/env bash
# Whole-process timing of texture sets: twelve 256x256 sprites into the banks
# of one palette (`morph -f CI -s 4 --banks`) and 64 frames of 512x512 into
# one CI8 set (`morph -f CI -s 8 --shared-palette`), each beside the same
# inputs converted in one run without the set options (a palette each). The
# inputs are frames of draw_samples' bouncing ball. Each figure is the median
# of RUNS runs taken in turns, with the largest resident size.
#
#   bench/texture_sets.sh [RUNS]      (after `make release` and `make deps-bench`)
#
# BIN may name another folder of programs (default build/release/bin).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
bin=$(cd "${BIN:-build/release/bin}" 2>/dev/null && pwd) || {
  echo "no programs in ${BIN:-build/release/bin}: run make release first" >&2
  exit 1
}
for program in morph draw_samples oxPNG.so; do
  [ -e "$bin/$program" ] || { echo "$bin/$program is missing: run make release first" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing: run make deps-bench first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/sprites" "$work/frames"
"$bin/draw_samples" --frames 12 256 "$work/sprites" >/dev/null
"$bin/draw_samples" --frames 64 512 "$work/frames" >/dev/null
sprites=()
for k in $(seq 0 11); do sprites+=("$work/sprites/frame-$k.png"); done
frames=()
for k in $(seq 0 63); do frames+=("$work/frames/frame-$k.png"); done

# Runs a command under /usr/bin/time; appends "seconds peak-KiB" to FILE.
timed() {
  local file=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null || { echo "failed: $*" >&2; exit 1; }
  cat "$work/time" >>"$file"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
peak() { awk '$2 > m { m = $2 } END { printf "%.0f", m / 1024 }'; }

names=(sprites-banks sprites-each frames-shared frames-each)
for name in "${names[@]}"; do : >"$work/$name.times"; done
for _ in $(seq "$runs"); do
  timed "$work/sprites-banks.times" "$bin/morph" -f CI -s 4 --banks -o "$work/b.rpz" "${sprites[@]}"
  timed "$work/sprites-each.times" "$bin/morph" -f CI -s 4 -o "$work/e.rpz" "${sprites[@]}"
  timed "$work/frames-shared.times" "$bin/morph" -f CI -s 8 --shared-palette -o "$work/s.rpz" "${frames[@]}"
  timed "$work/frames-each.times" "$bin/morph" -f CI -s 8 -o "$work/f.rpz" "${frames[@]}"
done

echo "$(nproc) cores; $runs runs each; medians of wall-clock seconds, peak resident MiB"
for name in "${names[@]}"; do
  printf '%-14s %7.2f s %6s MiB\n' "$name" "$(median <"$work/$name.times")" "$(peak <"$work/$name.times")"
done
ratio() { awk -v a="$(median <"$work/$1.times")" -v b="$(median <"$work/$2.times")" 'BEGIN { printf "%.2f", a / b }'; }
echo "12 x 256x256, --banks / a palette each:          $(ratio sprites-banks sprites-each)"
echo "64 x 512x512, --shared-palette / a palette each: $(ratio frames-shared frames-each)"

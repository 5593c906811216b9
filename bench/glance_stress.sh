#!/usr/bin/env bash
# Many glance runs at once on shared inputs: RUNS runs in one folder, then RUNS
# runs each in a folder of its own, all started together. A run that ends
# with status 0 must have made the bank and preview a lone run of the same
# command made, and none may fail (readers share their inputs). No temporary
# (kzt*) or partial (.name~) file may be left anywhere. Not run by CI.
#
#   bench/glance_stress.sh BIN [RUNS]      (BIN: a folder of built programs,
#                                           e.g. build/asan/bin; RUNS: 20)
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 BIN [RUNS]" >&2
  exit 2
fi
bin=$(cd "$1" 2>/dev/null && pwd) || {
  echo "no folder $1" >&2
  exit 2
}
runs=${2:-20}
for program in glance morph loupe draw_samples; do
  [ -x "$bin/$program" ] || { echo "$bin/$program is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inputs=$work/inputs
mkdir -p "$inputs"
"$bin/draw_samples" "$inputs" >/dev/null

# The commands the runs take turns with; inputs by absolute path, shared by
# every run. The first two are the pair that once swapped banks.
commands=(
  "-f RGBA -s 32 $inputs/picture.png $inputs/sprite.rgb"
  "-f RGBA -s 32 $inputs/sprite.png $inputs/picture.bmp"
  "-f CI -s 4 -w 64 -h 64 $inputs/picture.png $inputs/sprite.rgb $inputs/sprite.bmp -B $inputs/backdrop.bmp"
  "-f IA -s 8 $inputs/sprite.bmp -B $inputs/backdrop.bmp"
  "-f CI -s 8 -t I $inputs/picture.rgb $inputs/sprite.png"
)

# run FOLDER NAME COMMAND: glance in FOLDER with -o NAME.bin; its output and
# status go to NAME.log and NAME.status beside the bank.
run() {
  local folder=$1 name=$2 command=$3 status=0
  # shellcheck disable=SC2086  # the command is a list of words
  (cd "$folder" && "$bin/glance" -o "$name.bin" $command >"$name.log" 2>&1) || status=$?
  echo "$status" >"$folder/$name.status"
}

mkdir -p "$work/lone"
for c in "${!commands[@]}"; do
  run "$work/lone" "ref$c" "${commands[$c]}"
  if [ "$(cat "$work/lone/ref$c.status")" != 0 ]; then
    echo "the lone run of command $c failed:" >&2
    iconv -f CP932 -t UTF-8 "$work/lone/ref$c.log" >&2 || cat "$work/lone/ref$c.log" >&2
    exit 1
  fi
done

failures=0
# check FOLDER NAME COMMAND-NUMBER: the run's status, bank and preview.
check() {
  local folder=$1 name=$2 c=$3
  if [ "$(cat "$folder/$name.status")" != 0 ]; then
    echo "FAIL $folder/$name: status $(cat "$folder/$name.status"); its last lines:"
    tail -3 "$folder/$name.log" | { iconv -f CP932 -t UTF-8 2>/dev/null || cat; } | sed 's/^/    /'
    failures=$((failures + 1))
  elif ! cmp -s "$folder/$name.bin" "$work/lone/ref$c.bin" || ! cmp -s "$folder/$name.png" "$work/lone/ref$c.png"; then
    echo "FAIL $folder/$name: bank or preview differs from the lone run of command $c"
    failures=$((failures + 1))
  fi
}

left() {
  find "$work" \( -name 'kzt*' -o -name '.*~' \) -print | sed "s|^$work/||"
}

start=$(date +%s%N)
mkdir -p "$work/one"
for ((i = 0; i < runs; i++)); do
  run "$work/one" "run$i" "${commands[$((i % ${#commands[@]}))]}" &
done
wait
for ((i = 0; i < runs; i++)); do check "$work/one" "run$i" $((i % ${#commands[@]})); done
oneMs=$((($(date +%s%N) - start) / 1000000))

start=$(date +%s%N)
for ((i = 0; i < runs; i++)); do
  mkdir -p "$work/own$i"
  run "$work/own$i" run "${commands[$((i % ${#commands[@]}))]}" &
done
wait
for ((i = 0; i < runs; i++)); do check "$work/own$i" run $((i % ${#commands[@]})); done
ownMs=$((($(date +%s%N) - start) / 1000000))

leftovers=$(left)
echo "one folder:   $runs runs at once, ${oneMs} ms"
echo "own folders:  $runs runs at once, ${ownMs} ms"
echo "runs failed, or ended with a bank or preview unlike the lone run's: $failures of $((2 * runs))"
if [ -n "$leftovers" ]; then
  echo "left behind:"
  echo "$leftovers"
  exit 1
fi
echo "left behind: nothing"
[ "$failures" = 0 ]

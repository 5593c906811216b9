#!/usr/bin/env bash
# Many morph runs at once that each write a whole set of outputs (bank, raw
# files, C header, JSON manifest, palette file and dependency file) into one
# folder. Not run by CI.
#
# Three rounds, all runs of a round started together:
#   - RUNS runs with names of their own: every run must end with status 0
#     and write the same files a lone run of its command writes;
#   - RUNS runs that all write the same names with different commands: each
#     run may win or lose, but the set left behind must be one command's
#     whole set (never files of two runs side by side), and a run that ends
#     with status 0 must have been able to put its whole set in place;
#   - RUNS runs on one set again, each sent SIGTERM at a random moment: what
#     is left must be one command's whole set, or no set at all.
# No partial or backup file (.name~ and its kin) may be left in any round.
#
#   bench/morph_stress.sh BIN [RUNS]      (BIN: a folder of built programs,
#                                          e.g. build/asan/bin; RUNS: 20)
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
for program in morph draw_samples; do
  [ -x "$bin/$program" ] || { echo "$bin/$program is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inputs=$work/inputs
mkdir -p "$inputs"
"$bin/draw_samples" "$inputs" >/dev/null

# Every command writes the same kinds of files, so that any two sets can be
# told apart only by their bytes.
commands=(
  "-f CI -s 4 --quality best $inputs/sprite.png"
  "-f CI -s 8 $inputs/picture.png"
  "-f CI -s 4 --shared-palette $inputs/sprite.bmp $inputs/sprite.rgb"
  "-f CI -s 8 -t I --dither floyd-steinberg $inputs/picture.bmp"
)
# The files of the set NAME.
outputs() {
  local name=$1
  echo "$name.rpz $name.gpl $name.h $name.json $name.texels.bin $name.palettes.bin $name.d"
}

# run FOLDER NAME COMMAND [LOG]: morph in FOLDER writing the set NAME; its
# output and status go to LOG.log and LOG.status (LOG: NAME).
run() {
  local folder=$1 name=$2 command=$3 log=${4:-$2} status=0
  # shellcheck disable=SC2086  # the command is a list of words
  (cd "$folder" && exec "$bin/morph" --emit raw,c,json --write-palette "$name.gpl" -M "$name.d" -o "$name.rpz" \
    $command >"$log.log" 2>&1) || status=$?
  echo "$status" >"$folder/$log.status"
}

# same_set FOLDER NAME REF-FOLDER REF-NAME: whether the two sets hold the same
# bytes. The dependency file and the manifest name their own set, so the
# names (in any case: the include guard) are replaced before comparing; the
# names begin "zq" so that no other word holds them.
same_set() {
  local folder=$1 name=$2 ref=$3 refname=$4 f
  for f in $(outputs "$name"); do
    local suffix=${f#"$name"}
    [ -f "$folder/$f" ] || return 1
    cmp -s <(sed "s/$name/SET/gI" "$folder/$f") <(sed "s/$refname/SET/gI" "$ref/$refname$suffix") || return 1
  done
}

mkdir -p "$work/lone"
for c in "${!commands[@]}"; do
  run "$work/lone" "zqref$c" "${commands[$c]}"
  if [ "$(cat "$work/lone/zqref$c.status")" != 0 ]; then
    echo "the lone run of command $c failed:" >&2
    iconv -f CP932 -t UTF-8 "$work/lone/zqref$c.log" >&2 || cat "$work/lone/zqref$c.log" >&2
    exit 1
  fi
done

failures=0
left() {
  find "$work" -name '.*' -type f -print | sed "s|^$work/||"
}

start=$(date +%s%N)
mkdir -p "$work/own"
for ((i = 0; i < runs; i++)); do
  run "$work/own" "zqrun$i" "${commands[$((i % ${#commands[@]}))]}" &
done
wait
for ((i = 0; i < runs; i++)); do
  c=$((i % ${#commands[@]}))
  if [ "$(cat "$work/own/zqrun$i.status")" != 0 ]; then
    echo "FAIL own/zqrun$i: status $(cat "$work/own/zqrun$i.status")"
    failures=$((failures + 1))
  elif ! same_set "$work/own" "zqrun$i" "$work/lone" "zqref$c"; then
    echo "FAIL own/zqrun$i: its set differs from the lone run of command $c"
    failures=$((failures + 1))
  fi
done

mkdir -p "$work/shared"
for ((i = 0; i < runs; i++)); do
  run "$work/shared" "zqset" "${commands[$((i % ${#commands[@]}))]}" "zqrun$i" &
done
wait
winners=0
for ((i = 0; i < runs; i++)); do
  [ "$(cat "$work/shared/zqrun$i.status")" = 0 ] && winners=$((winners + 1))
done
whole=""
for c in "${!commands[@]}"; do
  if same_set "$work/shared" "zqset" "$work/lone" "zqref$c"; then whole=$c; fi
done
if [ -z "$whole" ]; then
  echo "FAIL shared: the set left behind is no command's whole set"
  failures=$((failures + 1))
fi

# The same again, each run sent SIGTERM after a random wait of up to half a
# second: whatever is left must still be one whole set, or none at all.
mkdir -p "$work/killed"
for ((i = 0; i < runs; i++)); do
  run "$work/killed" "zqset" "${commands[$((i % ${#commands[@]}))]}" "zqrun$i" &
  pids[i]=$!
done
for ((i = 0; i < runs; i++)); do
  (sleep "0.$((RANDOM % 500))" && pkill -TERM -P "${pids[i]}" 2>/dev/null || true) &
done
wait
survivor=""
if [ -e "$work/killed/zqset.rpz" ]; then
  for c in "${!commands[@]}"; do
    if same_set "$work/killed" "zqset" "$work/lone" "zqref$c"; then survivor=$c; fi
  done
  if [ -z "$survivor" ]; then
    echo "FAIL killed: the set left behind is no command's whole set"
    failures=$((failures + 1))
  fi
else
  survivor=none
  for f in $(outputs zqset); do
    if [ -e "$work/killed/$f" ]; then
      echo "FAIL killed: $f is left without the bank"
      failures=$((failures + 1))
    fi
  done
fi
elapsed_ms=$((($(date +%s%N) - start) / 1000000))

leftovers=$(left)
if [ -n "$leftovers" ]; then
  echo "FAIL files left behind:"
  echo "$leftovers" | sed 's/^/    /'
  failures=$((failures + 1))
fi
echo "$runs runs with sets of their own, $runs on one set ($winners of them ended with status 0," \
  "the set left is command ${whole:-none}'s) and $runs interrupted (the set left: ${survivor:-none})" \
  "in $elapsed_ms ms; $failures failures"
[ "$failures" = 0 ]

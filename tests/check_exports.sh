#!/bin/sh
# Usage: check_exports.sh NM LIBRARY DEF_FILE
# Fails unless LIBRARY exports (defines, dynamically) exactly the names listed
# after EXPORTS in DEF_FILE.
set -eu
nm_program=$1 library=$2 def_file=$3
expected=$(sed -n '/^EXPORTS/,$p' "$def_file" | sed '1d; s/;.*//; s/^[[:space:]]*//; s/[[:space:]].*$//' | grep -v '^$' | sort)
actual=$("$nm_program" -D --defined-only "$library" | awk '$2 ~ /^[TWDBRVi]$/ {print $3}' | grep -v -E '^(_init|_fini|_edata|_end|__bss_start)$' | sort)
if [ "$expected" != "$actual" ]; then
  echo "$library: exported names differ from $def_file"
  echo "--- expected"; echo "$expected"
  echo "--- exported"; echo "$actual"
  exit 1
fi
echo "$library exports exactly: $(echo $actual)"

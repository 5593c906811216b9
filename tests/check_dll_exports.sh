#!/bin/sh
# Usage: check_dll_exports.sh OBJDUMP DLL DEF_FILE
# Fails unless the Windows DLL's export table names exactly the names listed
# after EXPORTS in DEF_FILE, undecorated (no leading underscore, no @size), so
# that GetProcAddress finds them by their plain names.
set -eu
objdump_program=$1 library=$2 def_file=$3
expected=$(sed -n '/^EXPORTS/,$p' "$def_file" | sed '1d; s/;.*//; s/^[[:space:]]*//; s/[[:space:]].*$//' | grep -v '^$' | sort)
actual=$("$objdump_program" -p "$library" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort)
if [ "$expected" != "$actual" ]; then
  echo "$library: exported names differ from $def_file"
  echo "--- expected"; echo "$expected"
  echo "--- exported"; echo "$actual"
  exit 1
fi
echo "$library exports exactly: $(echo $actual)"

#!/bin/sh
# Usage: check_includes.sh SOURCE_DIR
# Programs, plug-ins and the pieces they share use the library only through
# its public C header and the header-only kit in texelkit/kit/; everything
# else in texelkit/ is its internals. Tests, benchmarks and fuzz targets link
# the library's objects and may reach them. Prints every include that breaks the rule and fails if any.
set -eu
cd "$1"
found=$(git ls-files '*.c' '*.cpp' '*.h' 2>/dev/null |
  grep -v '^texelkit/\|^tests/\|^bench/\|^fuzz/\|/tests/' |
  xargs grep -n '#include "texelkit/' |
  grep -v '#include "texelkit/texelkit\.h"\|#include "texelkit/kit/[a-z_]*\.h"' || true)
if [ -n "$found" ]; then
  echo "These reach the library's internals (only texelkit/texelkit.h and texelkit/kit/*.h may be included):"
  echo "$found"
  exit 1
fi

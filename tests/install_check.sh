#!/bin/sh
# Usage: install_check.sh BUILD_DIR WORK_FOLDER
# Installs BUILD_DIR into a prefix under WORK_FOLDER, moves the prefix
# elsewhere, and checks from there: the layout and the library's soname, that
# no file holds the first prefix, that the programs run with nothing set in
# the environment and make the same bytes as the build folder's, --version
# against pkg-config, the manual pages against the programs' options, and the
# example consumer (examples/consumer), built once through find_package with
# Ninja and once through pkg-config with Makefiles: its output, and that one
# touched image rebuilds one texture.
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$2"
mkdir -p "$2"
work=$(cd "$2" && pwd)
fail() { echo "install_check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/staged" >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"
mkdir -p "$work/moved"
mv "$work/staged" "$work/moved/texelkit"
prefix=$work/moved/texelkit

for file in bin/glance bin/morph bin/loupe bin/draw_samples lib/libtexelkit.so.1.0.0 \
  lib/texelkit/plugins/oxBMP.so lib/texelkit/plugins/oxRGB.so lib/texelkit/plugins/oxPNG.so \
  include/texelkit/texelkit.h lib/cmake/texelkit/texelkitConfig.cmake lib/cmake/texelkit/texelkitConfigVersion.cmake \
  lib/cmake/texelkit/texelkitTargets.cmake lib/cmake/texelkit/TexelkitTextures.cmake lib/pkgconfig/texelkit.pc \
  share/man/man1/glance.1.gz share/man/man1/morph.1.gz share/man/man1/loupe.1.gz share/man/man1/draw_samples.1.gz \
  share/doc/texelkit/README.md share/doc/texelkit/bank-format.md share/doc/texelkit/manifest.schema.json; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ "$(readlink "$prefix/lib/libtexelkit.so")" = libtexelkit.so.1 ] || fail "lib/libtexelkit.so does not lead to the soname"
[ "$(readlink "$prefix/lib/libtexelkit.so.1")" = libtexelkit.so.1.0.0 ] || fail "lib/libtexelkit.so.1 does not lead to the library"
readelf -d "$prefix/lib/libtexelkit.so.1.0.0" | grep -q 'soname: \[libtexelkit\.so\.1\]' || fail "no soname libtexelkit.so.1"
! grep -rlF "$work/staged" "$prefix" || fail "the files above hold the prefix they were installed into"

# The programs from the moved prefix, beside the build folder's.
unset LD_LIBRARY_PATH
mkdir -p "$work/installed" "$work/built"
set -- -f CI -s 4 -w 64 -h 64 picture.png sprite.rgb sprite.bmp -B backdrop.bmp
(cd "$work/installed" && "$prefix/bin/draw_samples" . && "$prefix/bin/glance" "$@") >"$work/installed.log" 2>&1 ||
  fail "the installed glance failed: $(cat "$work/installed.log")"
(cd "$work/built" && "$build/bin/draw_samples" . && "$build/bin/glance" "$@") >"$work/built.log" 2>&1 ||
  fail "the build folder's glance failed"
for result in out.bin out.png; do
  cmp -s "$work/installed/$result" "$work/built/$result" || fail "$result differs between the installed and built programs"
done

export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
version=$(pkg-config --modversion texelkit) || fail "pkg-config does not find texelkit.pc"
for program in morph loupe; do
  [ "$("$prefix/bin/$program" --version)" = "$program $version" ] || fail "$program --version does not say $version"
done
[ "$(pkg-config --variable=morph texelkit)" -ef "$prefix/bin/morph" ] || fail "pkg-config names another morph"

# Each page renders without a warning, and names every option its program
# lists (glance's usage is CP932 text; its option letters are ASCII).
for program in glance morph loupe; do
  page=$prefix/share/man/man1/$program.1.gz
  rendered=$(gzip -dc "$page" | groff -man -Tascii -P-cbou -ww 2>"$work/$program.groff.log") || fail "$program.1 does not render"
  [ ! -s "$work/$program.groff.log" ] || fail "$program.1: $(cat "$work/$program.groff.log")"
  if command -v man >/dev/null 2>&1; then
    MANWIDTH=100 man -l "$page" >/dev/null 2>&1 || fail "man -l $program.1.gz fails"
  fi
  if [ "$program" = glance ]; then
    options=$("$prefix/bin/glance" -H | LC_ALL=C grep -aoE -- '(^| |,)-[A-Za-z?]' | LC_ALL=C tr -d ' ,' | sort -u) || true
  else
    options=$("$prefix/bin/$program" --help | grep -oE -- '^  --?[a-z-]*' | tr -d ' ')
  fi
  [ -n "$options" ] || fail "no options read from $program"
  for option in $options; do
    printf '%s\n' "$rendered" | grep -qF -- "$option" || fail "$program.1 does not name $option"
  done
done

# The example consumer, both ways; then one touched image, one conversion.
consume() {  # consume NAME CMAKE_ARGUMENTS...
  name=$1
  shift
  cmake -S "$source/examples/consumer" -B "$work/$name" "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/$name" -j 2 >>"$work/$name.log" 2>&1 || fail "the consumer ($name) does not build: $(cat "$work/$name.log")"
  (cd "$work/$name" && ./bank_summary textures/picture.rpz textures/sprite.rpz textures/backdrop.rpz) >"$work/$name.out" ||
    fail "bank_summary ($name) failed: $(cat "$work/$name.out")"
  diff -u "$source/examples/consumer/expected.txt" "$work/$name.out" >&2 || fail "bank_summary ($name) printed other lines"
  "$work/$name/placement_check" >"$work/$name.placement" || fail "placement_check ($name) failed: $(cat "$work/$name.placement")"
  touch "$work/$name/images/sprite.rgb"
  cmake --build "$work/$name" -j 2 >"$work/$name.rebuild.log" 2>&1 || fail "the consumer ($name) does not rebuild"
  conversions=$(grep -c 'Converting texture' "$work/$name.rebuild.log" || true)
  [ "$conversions" = 1 ] || fail "one touched image made $conversions conversions ($name)"
}
consume find-package -G Ninja -DCMAKE_PREFIX_PATH="$prefix"
consume pkg-config -G "Unix Makefiles" -DTEXELKIT_EXAMPLE_PKG_CONFIG=ON

echo "install_check: the moved prefix runs, its pages match, the consumer builds through find_package and pkg-config"

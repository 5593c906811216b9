#!/bin/sh
# Usage: package_check.sh DEB WORK_FOLDER
# The Debian package: lintian finds nothing but the overrides it ships;
# apt-get could install it on this system (a simulated install resolves its
# dependencies); dpkg installs it into an empty root under WORK_FOLDER, where
# glance converts the sample images, and removes it again, leaving nothing of
# it. With PACKAGE_CHECK_SYSTEM=1 it is also installed with apt-get into the
# system itself, run from /usr/bin and purged.
set -eu
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
rm -rf "$2"
mkdir -p "$2"
work=$(cd "$2" && pwd)
fail() { echo "package_check: $*" >&2; exit 1; }

lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.log")"
apt-get install --simulate "$deb" >"$work/apt.log" 2>&1 || fail "apt-get cannot install it: $(cat "$work/apt.log")"

# An empty root: dpkg's database only, the system's libraries taken as there.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
  fail "dpkg -i failed: $(cat "$work/dpkg.log")"
dpkg --root="$root" -s texelkit | grep -q '^Status: install ok installed' || fail "dpkg does not list texelkit as installed"
mkdir -p "$work/run"
(cd "$work/run" && "$root/usr/bin/draw_samples" . && "$root/usr/bin/glance" -f CI -s 4 picture.png sprite.rgb) \
  >"$work/run.log" 2>&1 || fail "the packaged glance failed: $(cat "$work/run.log")"
[ -s "$work/run/out.bin" ] && [ -s "$work/run/out.png" ] || fail "the packaged glance made no bank and preview"
dpkg --root="$root" --force-script-chrootless --purge texelkit >>"$work/dpkg.log" 2>&1 || fail "dpkg --purge failed"
left=$(cd "$root" && find . ! -type d ! -path './var/lib/dpkg/*' | head -5)
[ -z "$left" ] || fail "files left after removal: $left"
left=$(cd "$root" && find ./usr -mindepth 1 -type d 2>/dev/null | head -5)
[ -z "$left" ] || fail "folders left after removal: $left"

if [ "${PACKAGE_CHECK_SYSTEM:-0}" = 1 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install failed: $(cat "$work/apt.log")"
  (cd "$work/run" && rm -f out.bin out.png && /usr/bin/glance -f CI -s 4 picture.png && /usr/bin/morph --version &&
    pkg-config --exists texelkit && [ -n "$(man -w morph)" ]) >"$work/system.log" 2>&1 || fail "the installed package fails: $(cat "$work/system.log")"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq texelkit >>"$work/apt.log" 2>&1 || fail "apt-get purge failed"
  [ ! -e /usr/bin/morph ] || fail "apt-get purge left /usr/bin/morph"
fi
echo "package_check: $(basename "$deb") is lintian-clean, installs, runs and removes cleanly"

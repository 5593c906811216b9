#!/bin/sh
# Usage: wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
# Runs a Windows console program under wine64, quietly and without a display,
# in the Wine prefix PREFIX (made on first use). Used as the emulator of the
# 64-bit Windows build, so ctest and the build run its programs through it.
set -eu
prefix=$1
shift

wine=${WINE64:-}
if [ -z "$wine" ]; then
  for candidate in /usr/lib/wine/wine64 /usr/bin/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64; do
    if [ -x "$candidate" ]; then wine=$candidate; break; fi
  done
fi
if [ -z "$wine" ]; then
  echo "wine-run.sh: wine64 not found (apt-get install wine64)" >&2
  exit 127
fi

wineserver=
for candidate in "${wine%64}server64" "$(dirname "$wine")/wineserver"; do
  if [ -x "$candidate" ]; then wineserver=$candidate; break; fi
done

export WINEPREFIX=$prefix
export WINEDEBUG=-all
# Wine takes the programs' code page from the locale's name, and can store a
# file name outside ASCII only when the locale is real and its character set
# holds it: a Japanese UTF-8 locale gives code page 932, the system the tools
# are made for, unless TEXELKIT_WINE_LOCALE names another (en_US.UTF-8 for the
# Western code page 1252). The locale is compiled once beside the prefix, so
# that the machine needs none installed.
locale=${TEXELKIT_WINE_LOCALE:-ja_JP.UTF-8}
locales=$prefix.locales
if [ ! -d "$locales/$locale" ]; then
  mkdir -p "$locales"
  (
    flock 9
    if [ ! -d "$locales/$locale" ]; then
      rm -rf "$locales/$locale.new"
      if localedef -i "${locale%%.*}" -f UTF-8 "$locales/$locale.new" >"$locales/$locale.log" 2>&1 &&
        [ -d "$locales/$locale.new" ]; then
        mv "$locales/$locale.new" "$locales/$locale"
      else
        echo "wine-run.sh: cannot make the locale $locale (see $locales/$locale.log): names outside ASCII will fail" >&2
      fi
    fi
  ) 9>"$locales.lock"
fi
export LOCPATH=$locales LC_ALL=$locale
# No Mono or Gecko: their installers would ask through a dialog.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
# Console programs need no X server; without DISPLAY Wine opens no window.
unset DISPLAY WAYLAND_DISPLAY

# The first start makes the prefix. Only one process makes it (under a lock),
# with no input to wait for and a bound on its time, and a prefix counts as
# made only once wineboot has finished.
if [ ! -f "$prefix/.made" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.made" ]; then
      rm -rf "$prefix"
      if ! timeout 300 "$wine" wineboot --init </dev/null >"$prefix.log" 2>&1; then
        echo "wine-run.sh: making the Wine prefix $prefix failed; see $prefix.log" >&2
        exit 1
      fi
      [ -z "$wineserver" ] || timeout 120 "$wineserver" -w || true
      touch "$prefix/.made"
    fi
  ) 9>"$prefix.lock"
fi

# A server that outlives its last program by a minute spares each of many
# short runs (a test suite) the seconds of starting a new one; when a server
# already runs for this prefix, the call ends at once. A new server's system
# processes (services.exe, ...) are started here with no output of ours: they
# inherit the standard handles of the program that starts them and, living as
# long as the server, would keep a caller that reads our output (ctest)
# waiting for its end.
if [ -n "$wineserver" ] && "$wineserver" -p60 >/dev/null 2>&1; then
  timeout 120 "$wine" wineboot </dev/null >/dev/null 2>&1 || true
fi

exec "$wine" "$@"

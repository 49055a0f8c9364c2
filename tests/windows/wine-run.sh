#!/usr/bin/env bash
# Runs a Windows console program under 64-bit Wine, without a display, in a Wine prefix of its
# own. CMake uses it as the cross build's emulator (test discovery and every test command).
#
# Usage: wine-run.sh [--display] [--prefix DIR] PROGRAM.exe [ARGUMENTS...]
#        wine-run.sh [--display] [--prefix DIR] --init     (only create the prefix)
# --display keeps $DISPLAY, for a program that opens windows; its prefix should be one that no
# program without a display uses, since Wine's window driver belongs to the prefix's server.
# The prefix defaults to $WINEPREFIX, else ./wineprefix. Its first start takes several seconds.
set -euo pipefail

prefix=${WINEPREFIX:-$PWD/wineprefix}
keep_display=false
if [ "${1:-}" = "--display" ]; then
    keep_display=true
    shift
fi
if [ "${1:-}" = "--prefix" ]; then
    prefix=$2
    shift 2
fi
prefix=$(realpath -m "$prefix") # Wine accepts only an absolute prefix
if [ $# -eq 0 ]; then
    echo "usage: $0 [--prefix DIR] PROGRAM.exe [ARGUMENTS...] | --init" >&2
    exit 2
fi

# Debian's wine64 package installs the loader outside PATH; the wine package adds a wrapper.
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
    echo "wine-run: no 64-bit Wine found (install the Debian package wine64)" >&2
    exit 2
fi

wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=$(dirname "$wine")/wineserver

export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No .NET or Gecko installers: a console test needs neither, and offering them would wait.
export WINEDLLOVERRIDES="mscoree,mshtml="
if ! $keep_display; then
    unset DISPLAY WAYLAND_DISPLAY
fi

# Several tests may start at once on a new prefix: one creates it while the others wait.
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix/system.reg" ]; then
    log="$prefix.init.log"
    # wineboot's status is no guide: it reports the 32-bit half that a 64-bit-only Wine lacks.
    # The prefix is complete once the server has written the registry and left.
    timeout 120 "$wine" wineboot --init >"$log" 2>&1 || true
    timeout 60 "$wineserver" -w >>"$log" 2>&1 || true
    if [ ! -f "$prefix/system.reg" ]; then
        echo "wine-run: Wine could not create its prefix $prefix (log: $log)" >&2
        tail -n 20 "$log" >&2 || true
        exit 2
    fi
fi
flock -u 9
exec 9>&-

if [ "$1" = "--init" ]; then
    exit 0
fi

# Now and then (seen on fresh prefixes, on a busy machine) a program does not get to run: Wine
# loses its server ("wine client error: ... Connection reset by peer"), or the process ends before
# printing a single byte. That says nothing about the program, so such a start is repeated, twice
# at most; any other outcome is the program's own and is passed on unchanged.
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
for attempt in 1 2 3; do
    status=0
    "$wine" "$@" >"$output" 2>"$errors" || status=$?
    cat "$output"
    cat "$errors" >&2
    if [ "$status" -eq 0 ] || [ "$attempt" -eq 3 ]; then
        exit "$status"
    fi
    if grep -q '^wine client error' "$errors"; then
        echo "wine-run: Wine lost its server (status $status); starting the program again" >&2
    elif [ ! -s "$output" ] && [ ! -s "$errors" ]; then
        echo "wine-run: the program ended with status $status before printing anything;" \
            "starting it again" >&2
    else
        exit "$status"
    fi
done

#!/usr/bin/env bash
# Loads the Linux module in real hosts, headless, each in a fresh home of its own.
#
# Usage: check-daw.sh ardour-scan|ardour-session|qtractor-scan MODULE WORKDIR
#   ardour-scan     Ardour's scanner indexes Halyard as an instrument with 2 audio inputs and
#                   outputs and MIDI in and out.
#   ardour-session  In a headless Ardour session, a MIDI track with Halyard: setting the
#                   performance control "Int: Pad X" to 1.0 gives the control change B0 50 7F
#                   after the plug-in, and a note sent into the track comes back out. (Ardour drops
#                   a VST2 plug-in's system-exclusive output, so no data set can be seen there.)
#   qtractor-scan   Qtractor's scanner reports the ports, the parameter count and the identifier.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 ardour-scan|ardour-session|qtractor-scan MODULE WORKDIR" >&2
    exit 2
fi
check=$1
module=$(realpath "$2")
work=$(realpath -m "$3")
here=$(dirname "$(realpath "$0")")

readonly ardour_scanner=/usr/lib/ardour7/ardour-vst-scanner
readonly qtractor_scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
readonly parameter_count=6006
readonly unique_id=1212963140 # 'HLYD'

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
need() { # program, Debian package
    if [ ! -x "$1" ] && ! command -v "$1" >/dev/null; then
        echo "$1 is not installed (Debian package $2)" >&2
        exit 2
    fi
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$check: $failures check(s) failed (files in $work)"
        exit 1
    fi
    echo "$check: passed"
}

[ -f "$module" ] || {
    echo "no module at $module" >&2
    exit 2
}

# A fresh home: the hosts read and write their settings and caches there, never the user's. The
# module is copied into a folder of its own so that the host's search path holds it alone.
rm -rf "$work"
mkdir -p "$work/home" "$work/cache" "$work/config" "$work/data" "$work/modules"
export HOME=$work/home XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config \
    XDG_DATA_HOME=$work/data LXVST_PATH=$work/modules
unset VST_PATH DISPLAY WAYLAND_DISPLAY
cp "$module" "$work/modules/Halyard.so"
# Ardour trusts a cache entry only when it is strictly newer than the module, and its scanner
# gives the entry the module's own time: date the copy back so the entry can be newer.
touch -d '-1 minute' "$work/modules/Halyard.so"
copy=$work/modules/Halyard.so

# Ardour's scanner writes one XML entry per module and exits 0 whatever happened, so the entry
# is what tells. Answers its path, or fails with the scanner's own words.
ardour_scan() {
    need "$ardour_scanner" ardour
    local log=$work/ardour-scan.log status=0
    LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$ardour_scanner" -f -v "$copy" >"$log" 2>&1 ||
        status=$?
    local entries=("$XDG_CACHE_HOME"/ardour7/vst/*.v2i)
    if [ ! -f "${entries[0]}" ]; then
        echo "Ardour's scanner wrote no cache entry (status $status); its output:" >&2
        cat "$log" >&2
        exit 1
    fi
    touch "${entries[0]}"
    echo "${entries[0]}"
}

case "$check" in
ardour-scan)
    entry=$(ardour_scan)
    echo "cache entry: $entry"
    cat "$entry"
    info=$(grep -o '<VST2Info [^>]*' "$entry" || true)
    [ -n "$info" ] || fail "the cache entry describes no plug-in"
    # attribute | value
    while IFS='|' read -r attribute value; do
        grep -q " $attribute=\"$value\"" <<<"$info" ||
            fail "$attribute is '$(sed -n "s/.* $attribute=\"\([^\"]*\)\".*/\1/p" <<<"$info")', expected '$value'"
    done <<TABLE
id|$unique_id
name|Halyard
creator|Marlpit Audio
category|Instrument
is_instrument|1
n_inputs|2
n_outputs|2
n_midi_inputs|1
n_midi_outputs|1
can_process_replace|1
has_editor|1
TABLE
    finish
    ;;

ardour-session)
    need ardour7-lua ardour
    ardour_scan >/dev/null
    mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts"
    cp "$here/halyard-test-probe.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"
    log=$work/ardour-session.log
    status=0
    HALYARD_SESSION_DIR=$work/session HALYARD_PARAMETER="Int: Pad X" HALYARD_WAIT_MS=5000 \
        timeout 120 stdbuf -oL ardour7-lua "$here/ardour-session.lua" >"$log" 2>&1 || status=$?
    if ! grep -q '^READY$' "$log"; then
        echo "Ardour's headless session did not start (status $status$([ "$status" = 124 ] &&
            echo ', timed out')); its output:"
        cat "$log"
        exit 1
    fi
    sed -n '/^READY$/,$p' "$log"
    while read -r line; do fail "${line#ERROR }"; done < <(grep '^ERROR ' "$log" || true)
    grep -q '^PROCESSORS Halyard|Halyard Test Probe|' "$log" ||
        fail "the probe does not follow the instrument"
    # phase | the events the probe must have recorded in it, exactly
    while IFS='|' read -r phase expected; do
        actual=$(sed -n "s/^EVENTS $phase: //p" "$log")
        [ "$actual" = "$expected" ] ||
            fail "after '$phase' the plug-in sent '$actual', expected '$expected'"
    done <<'TABLE'
idle|
change|B0 50 7F
note|90 3C 64
TABLE
    grep -q '^DONE$' "$log" || fail "the session script did not finish (status $status)"
    finish
    ;;

qtractor-scan)
    need "$qtractor_scanner" qtractor
    status=0
    line=$(printf 'VST2:%s\n' "$copy" | timeout 60 "$qtractor_scanner" 2>"$work/qtractor.err") ||
        status=$?
    echo "scan: $line"
    if [ -z "$line" ]; then
        echo "Qtractor's scanner reported nothing (status $status):"
        cat "$work/qtractor.err"
        exit 1
    fi
    # type|name|audio in:out|MIDI in:out|parameters in:out|flags|path|index|unique id
    IFS='|' read -r type name audio midi controls _flags path index id <<<"$line"
    # field | value | expected
    while IFS='|' read -r field value expected; do
        [ "$value" = "$expected" ] || fail "$field is '$value', expected '$expected'"
    done <<TABLE
type|$type|VST
name|$name|Halyard
audio inputs:outputs|$audio|2:2
MIDI inputs:outputs|$midi|1:1
parameters in:out|$controls|$parameter_count:0
path|$path|$copy
index|$index|0
unique id|$id|$(printf '0x%x' "$unique_id")
TABLE
    finish
    ;;

*)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac

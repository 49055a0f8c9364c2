#!/usr/bin/env bash
# Loads the Linux module in real hosts, headless, each in a fresh home of its own.
#
# Usage: check-daw.sh CHECK MODULE WORKDIR
#   ardour-scan     Ardour's scanner indexes Halyard as an instrument with 2 audio inputs and
#                   outputs and MIDI in and out.
#   ardour-session  In a headless Ardour session, a MIDI track with Halyard: setting the
#                   performance control "Int: Pad X" to 1.0 gives the control change B0 50 7F
#                   after the plug-in, and a note sent into the track comes back out. (Ardour drops
#                   a VST2 plug-in's system-exclusive output, so no data set can be seen there.)
#   qtractor-scan   Qtractor's scanner reports the ports, the parameter count and the identifier.
#   ardour-vst3-scan     (MODULE is the VST 3 bundle) Ardour's VST 3 scanner indexes Halyard as
#                   an instrument with 2 audio inputs and outputs and MIDI in and out.
#   ardour-vst3-session  The session with the VST 3 bundle: "SysCom: Master Tune" set to its top
#                   (2024, 1.0 normalized) gives
#                   its data set after the plug-in, "Int: Pad X" the control change B0 50 7F, a
#                   note comes back out; the session is saved, closed and loaded again, and the
#                   plug-in then holds every value it held before and recalls the instrument.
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
readonly ardour_vst3_scanner=/usr/lib/ardour7/ardour-vst3-scanner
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

[ -e "$module" ] || {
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
case "$check" in
ardour-vst3-*)
    cp -r "$module" "$work/modules/Halyard.vst3"
    copy=$work/modules/Halyard.vst3
    export VST3_PATH=$work/modules
    ;;
*)
    cp "$module" "$work/modules/Halyard.so"
    copy=$work/modules/Halyard.so
    ;;
esac
# Ardour trusts a cache entry only when it is strictly newer than the module, and its scanner
# gives the entry the module's own time: date the copy back so the entry can be newer.
find "$copy" -exec touch -d '-1 minute' {} +

# Ardour's scanners write one XML entry per module and exit 0 whatever happened, so the entry
# is what tells. Answers its path, or fails with the scanner's own words.
ardour_scan() {
    local scanner=$ardour_scanner extension=v2i
    if [[ "$check" == ardour-vst3-* ]]; then
        scanner=$ardour_vst3_scanner extension=v3i
    fi
    need "$scanner" ardour
    local log=$work/ardour-scan.log status=0
    LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$scanner" -f -v "$copy" </dev/null >"$log" 2>&1 ||
        status=$?
    local entries=("$XDG_CACHE_HOME"/ardour7/vst/*.$extension)
    if [ ! -f "${entries[0]}" ]; then
        echo "Ardour's scanner wrote no cache entry (status $status); its output:" >&2
        cat "$log" >&2
        exit 1
    fi
    touch "${entries[0]}"
    echo "${entries[0]}"
}

# Checks the attributes of the cache entry's element ELEMENT against the table on input
# (attribute|value per line).
check_entry() {
    local element=$1 entry info
    entry=$(ardour_scan)
    echo "cache entry: $entry"
    cat "$entry"
    info=$(grep -o "<$element [^>]*" "$entry" || true)
    [ -n "$info" ] || fail "the cache entry describes no plug-in"
    while IFS='|' read -r attribute value; do
        grep -q " $attribute=\"$value\"" <<<"$info" ||
            fail "$attribute is '$(sed -n "s/.* $attribute=\"\([^\"]*\)\".*/\1/p" <<<"$info")', expected '$value'"
    done
}

# Runs the session script with the plug-in of TYPE (LXVST or VST3), setting the parameters
# CHANGES ('|'-separated); MODE "save" saves the session, "load" loads the saved one instead of
# making one. The report goes to $log (ardour-MODE.log). Fails when the session did not start;
# prints its report from READY on and records the script's own errors.
ardour_session() {
    local type=$1 changes=$2 mode=${3:-} status=0
    need ardour7-lua ardour
    if [ "$mode" != load ]; then
        ardour_scan >/dev/null
    fi
    mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts"
    cp "$here/halyard-test-probe.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"
    log=$work/ardour-${mode:-session}.log
    HALYARD_SESSION_DIR=$work/session HALYARD_PLUGIN_TYPE=$type HALYARD_CHANGES=$changes \
        HALYARD_SAVE=$([ "$mode" = save ] && echo 1) HALYARD_LOAD=$([ "$mode" = load ] && echo 1) \
        HALYARD_WAIT_MS=5000 timeout 150 stdbuf -oL ardour7-lua "$here/ardour-session.lua" \
        </dev/null >"$log" 2>&1 || status=$?
    if ! grep -q '^READY$' "$log"; then
        echo "Ardour's headless session did not start (status $status$([ "$status" = 124 ] &&
            echo ', timed out')); its output:"
        cat "$log"
        exit 1
    fi
    sed -n '/^READY$/,$p' "$log" | cut -c1-200
    while read -r line; do fail "${line#ERROR }"; done < <(grep '^ERROR ' "$log" || true)
    grep -q '^PROCESSORS Halyard|Halyard Test Probe|' "$log" ||
        fail "the probe does not follow the instrument"
    grep -q '^DONE$' "$log" || fail "the session script did not finish (status $status)"
}

# Checks the events the probe recorded in each phase against the table on input
# (phase|events, exactly).
check_events() {
    while IFS='|' read -r phase expected; do
        actual=$(sed -n "s/^EVENTS $phase: //p" "$log")
        [ "$actual" = "$expected" ] ||
            fail "after '$phase' the plug-in sent '$actual', expected '$expected'"
    done
}

case "$check" in
ardour-scan)
    # attribute | value
    check_entry VST2Info <<TABLE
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
    ardour_session LXVST "Int: Pad X"
    # phase | the events the probe must have recorded in it, exactly
    check_events <<'TABLE'
idle|
set Int: Pad X|B0 50 7F
note|90 3C 64
TABLE
    finish
    ;;

ardour-vst3-scan)
    # attribute | value
    check_entry VST3Info <<TABLE
uid|1B26678D29E24019ADE1E4E6F297D1A3
name|Halyard
vendor|Marlpit Audio
category|Instrument|External
version|0.1.0
n_inputs|2
n_outputs|2
n_midi_inputs|1
n_midi_outputs|1
TABLE
    finish
    ;;

ardour-vst3-session)
    changes="SysCom: Master Tune|Int: Pad X"
    ardour_session VST3 "$changes" save
    saved=$log
    # phase | the events the probe must have recorded in it, exactly
    check_events <<'TABLE'
idle|
set SysCom: Master Tune|F0 41 10 00 53 12 02 00 00 00 00 07 0E 08 61 F7
set Int: Pad X|B0 50 7F
note|90 3C 64
TABLE
    echo "--- the saved session loaded again"
    ardour_session VST3 "$changes" load
    # parameter | its plain value when saved and when loaded again
    while IFS='|' read -r name expected; do
        for report in "$saved" "$log"; do
            actual=$(sed -n "s/^VALUE $name //p" "$report")
            [ "$actual" = "$expected" ] ||
                fail "$name is '$actual' in $(basename "$report"), expected '$expected'"
        done
    done <<'TABLE'
SysCom: Master Tune|2024
Int: Pad X|127
TABLE
    [ "$(grep -c '^PARAMETERS ' "$saved")" = 1 ] || fail "no parameter values when saved"
    [ "$(grep '^PARAMETERS ' "$saved")" = "$(grep '^PARAMETERS ' "$log")" ] ||
        fail "the loaded session's parameter values differ from the saved ones"
    recalled=$(sed -n 's/^EVENTS load: //p' "$log")
    grep -q 'F0 41 10 00 53 12 ' <<<"$recalled" ||
        fail "the loaded plug-in sent no data set to recall the instrument"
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

#!/usr/bin/env bash
# halyard-host's editor mode with a module, on an X server (run it through with-xvfb.sh): a click
# and a drag in the editor are edit gestures the host hears (begin edit, automate, end edit),
# also with no idle calls at all; a parent destroyed before effEditClose, with and without an
# idle call in between, leaves the host running; a 32-bit parent works; 50 open/close cycles
# leave no window, open file or heap behind, and (VST 3) no handler in the host's run loop.
# MODULE may be a VST 2 module or a VST 3 bundle.
# Usage: host-editor-test.sh [--test-view] [--click X,Y] [--drag X1,X2,Y] HALYARD-HOST MODULE
#   --test-view  the module shows the test double of the editor (TestEditorView): the values of
#                the click and the drag are checked exactly, not only their order
#   --click, --drag  where to click and drag in the editor (defaults: 80,100 and 40,280,150),
#                for an editor whose controls sit elsewhere
#   --screenshot TOOL FILE  after the gestures, TOOL writes a PNG of the editor window to FILE
#   --resize X,Y,WxH  (a VST 3 editor) a click at X,Y picks another size in the editor, which
#                must ask the host's frame for WxH
#   --undo       after the drag, Ctrl+Z must give back the value the click left (click and drag
#                on the same row) and Ctrl+Shift+Z the drag's value, each a gesture; then it ends
# Exits 77 (skipped) when the module offers no editor.
set -euo pipefail

test_view=false undo=false
screenshot_tool= screenshot_file= resize=
click_x=80 click_y=100 drag_from=40 drag_to=280 drag_y=150
while [ $# -gt 2 ]; do
    case "$1" in
    --test-view) test_view=true ;;
    --click) IFS=, read -r click_x click_y <<<"$2" && shift ;;
    --drag) IFS=, read -r drag_from drag_to drag_y <<<"$2" && shift ;;
    --screenshot) screenshot_tool=$2 screenshot_file=$3 && shift 2 ;;
    --resize) resize=$2 && shift ;;
    --undo) undo=true ;;
    *) echo "unknown option $1" >&2 && exit 2 ;;
    esac
    shift
done
host=$1
module=$2
work=$(mktemp -d)
running=
cleanup() {
    if [ -n "$running" ]; then
        kill "$running" 2>/dev/null || true
        wait "$running" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do
        [ -f "$log" ] && { echo "--- $log"; cat "$log"; }
    done
    exit 1
}

if ! "$host" "$module" --info | grep -q '^flags:.*editor'; then
    echo "SKIP: $module offers no editor"
    exit 77
fi

# Waits until FILE holds at least COUNT lines matching PATTERN.
wait_for() {
    local file=$1 pattern=$2 count=${3:-1} deadline=$((SECONDS + 20))
    until [ "$(grep -c -- "$pattern" "$file" 2>/dev/null || true)" -ge "$count" ]; do
        [ $SECONDS -lt $deadline ] || fail "no '$pattern' (x$count) in $file"
        sleep 0.05
    done
}

# Starts the host in the background with a log of its own.
start() {
    local name=$1
    shift
    "$host" "$module" --editor "$@" >"$work/$name.log" 2>&1 &
    running=$!
}

# Stops the running host the way a user does and checks that it closed cleanly.
stop() {
    local pid=$running status=0
    kill -TERM "$pid"
    wait "$pid" || status=$?
    running=
    [ "$status" -eq 0 ] || fail "the host ended with status $status"
}

editor_child() {
    local parent
    parent=$(sed -n 's/^editor open \(0x[0-9a-f]*\) .*/\1/p' "$1" | tail -1)
    xwininfo -children -id "$parent" | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p' | head -1
}

root_windows() {
    xwininfo -root -children | grep -c '^ *0x' || true
}

# ---- a click and a drag, in a host that never calls effEditIdle
start gesture --no-idle
wait_for "$work/gesture.log" '^editor open'
child=$(editor_child "$work/gesture.log")
[ -n "$child" ] || fail "no editor window inside the host's window"
xdotool mousemove --sync --window "$child" "$click_x" "$click_y" click 1
wait_for "$work/gesture.log" '^end edit' 1
xdotool mousemove --sync --window "$child" "$drag_from" "$drag_y" mousedown 1 \
    mousemove --sync --window "$child" $(((drag_from + drag_to) / 2)) "$drag_y" \
    mousemove --sync --window "$child" "$drag_to" "$drag_y" mouseup 1
wait_for "$work/gesture.log" '^end edit' 2
gestures=2
if $undo; then
    xdotool key --window "$child" ctrl+z
    wait_for "$work/gesture.log" '^end edit' 3
    xdotool key --window "$child" ctrl+shift+z
    wait_for "$work/gesture.log" '^end edit' 4
    gestures=4
fi
if [ -n "$screenshot_tool" ]; then
    # A picture for people: the last redraw of the drag reaches the screen within the window's
    # next frames.
    sleep 0.5
    deadline=$((SECONDS + 10))
    until "$screenshot_tool" "$child" "$screenshot_file" && [ -s "$screenshot_file" ]; do
        [ $SECONDS -lt $deadline ] || fail "no screenshot of the editor"
        sleep 0.2
    done
    echo "screenshot: $screenshot_file"
fi
stop
grep -E '^(begin edit|automate|end edit)' "$work/gesture.log" >"$work/gestures"
# Each gesture: begin edit, at least one value, end edit, all of one parameter.
awk '
    /^begin edit/ { if (open) bad = "a gesture began inside another"; open = 1; index_ = $3; values = 0; next }
    /^automate/   { if (!open) bad = "a value outside a gesture"; else if ($2 != index_) bad = "a value of another parameter"; values++; next }
    /^end edit/   { if (!open || $3 != index_) bad = "an end without its begin"; else if (values == 0) bad = "a gesture without a value"; open = 0; gestures++ }
    END { if (open) bad = "a gesture without an end"; if (bad != "") { print bad; exit 1 } if (gestures != want) { print gestures " gestures"; exit 1 } }
' want="$gestures" "$work/gestures" >"$work/order" || fail "the notifications are out of order: $(cat "$work/order")"
if $test_view; then
    index=$(sed -n '1s/^begin edit //p' "$work/gestures")
    # The click: pressed and released at x = 80 of 0..319.
    expected_click="begin edit $index
automate $index 0.250784
automate $index 0.250784
end edit $index"
    [ "$(head -4 "$work/gestures")" = "$expected_click" ] ||
        fail "the click's notifications are $(head -4 "$work/gestures" | tr '\n' '|')"
    # The drag: values that rise to x = 280 of 0..319, with at least one between.
    tail -n +5 "$work/gestures" >"$work/drag"
    [ "$(tail -2 "$work/drag" | head -1)" = "automate $index 0.877743" ] ||
        fail "the drag's last value is $(tail -2 "$work/drag" | head -1)"
    [ "$(grep -c "^automate $index " "$work/drag")" -ge 3 ] || fail "the drag moved no value between"
    sort -c -g -k3 <(grep '^automate' "$work/drag") || fail "the drag's values do not rise"
fi
echo "ok: click and drag without idle calls"

# ---- Ctrl+Z after the drag gives back the value the click left; Ctrl+Shift+Z the drag's
if $undo; then
    # The last value and the parameter of gesture N (1: the click, 2: the drag, 3: the undo,
    # 4: the redo).
    value_of() { awk -v n="$1" '/^begin edit/ { g++ } g == n && /^automate/ { v = $3 } END { print v }' "$work/gestures"; }
    index_of() { awk -v n="$1" '/^begin edit/ { g++; if (g == n) print $3 }' "$work/gestures"; }
    for g in 2 3 4; do
        [ "$(index_of $g)" = "$(index_of 1)" ] || fail "gesture $g is of parameter $(index_of $g)"
    done
    [ "$(value_of 1)" != "$(value_of 2)" ] || fail "the drag changed nothing"
    [ "$(value_of 3)" = "$(value_of 1)" ] ||
        fail "Ctrl+Z gave $(value_of 3), not the value before the drag, $(value_of 1)"
    [ "$(value_of 4)" = "$(value_of 2)" ] ||
        fail "Ctrl+Shift+Z gave $(value_of 4), not the drag's $(value_of 2)"
    echo "ok: Ctrl+Z and Ctrl+Shift+Z after a drag"
    exit 0
fi

# ---- the editor picks another size, and the host's frame hears of it
if [ -n "$resize" ]; then
    IFS=, read -r resize_x resize_y resize_size <<<"$resize"
    start resize
    wait_for "$work/resize.log" '^editor open'
    child=$(editor_child "$work/resize.log")
    xdotool mousemove --sync --window "$child" "$resize_x" "$resize_y" click 1
    wait_for "$work/resize.log" "^editor resized $resize_size\$"
    stop
    echo "ok: the editor asked its frame for $resize_size"
fi

# ---- the parent destroyed before effEditClose
for idle in --no-idle ""; do
    # shellcheck disable=SC2086 # an empty option is no option
    "$host" "$module" --editor --seconds 1 --destroy-parent-first $idle >"$work/destroy.log" 2>&1 ||
        fail "the host did not survive a destroyed parent ($idle)"
    grep -q '^parent destroyed' "$work/destroy.log" || fail "the parent was not destroyed"
    grep -q '^editor closed 1' "$work/destroy.log" || fail "the editor did not close"
done
echo "ok: parent destroyed first, with and without an idle call"

# ---- a 32-bit parent
"$host" "$module" --editor --seconds 1 --parent-depth 32 >"$work/depth.log" 2>&1 ||
    fail "the editor did not run in a 32-bit parent"
grep -q '^editor closed 1' "$work/depth.log" || fail "the editor did not close in a 32-bit parent"
echo "ok: 32-bit parent"

# ---- 50 open/close cycles
before=$(root_windows)
start cycles --cycles 51 --seconds 0 --hold
wait_for "$work/cycles.log" '^cycles done'
after=$(root_windows)
[ "$after" -eq "$before" ] || fail "$((after - before)) windows left after 50 cycles"
# Cycle 1 sets up what a process keeps (Xlib's tables, the C library's); the next 50 add nothing.
read -r files1 heap1 < <(sed -n 's/^editor closed 1: files \([0-9]*\) heap \([0-9]*\)/\1 \2/p' "$work/cycles.log")
read -r files51 heap51 < <(sed -n 's/^editor closed 51: files \([0-9]*\) heap \([0-9]*\)/\1 \2/p' "$work/cycles.log")
stop
[ "$files51" -eq "$files1" ] || fail "open files went from $files1 to $files51"
[ "$heap51" -le $((heap1 + 16384)) ] || fail "the heap grew from $heap1 to $heap51 bytes"
if grep -h '^run loop:' "$work"/*.log; then
    fail "the editor left handlers in the host's run loop"
fi
echo "ok: 50 cycles leave $after windows (as before), $files51 open files, heap $heap1 -> $heap51"

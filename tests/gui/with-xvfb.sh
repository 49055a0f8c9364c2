#!/usr/bin/env bash
# Runs a command on a virtual X server of its own and stops that server afterwards.
# The server picks a free display number and writes it once it accepts connections
# (-displayfd), so nothing waits a fixed time and parallel tests do not collide.
# Usage: with-xvfb.sh COMMAND [ARGUMENTS...]
# HALYARD_XVFB_ARGS adds server options, e.g. "-extension MIT-SHM" for a server without shared
# memory.
set -euo pipefail

if ! command -v Xvfb >/dev/null; then
    echo "Xvfb not found (scripts/setup-gui.sh installs it)" >&2
    exit 2
fi
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck disable=SC2086 # the options are words on purpose
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset ${HALYARD_XVFB_ARGS:-} \
    3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!

deadline=$((SECONDS + 20))
while [ ! -s "$work/display" ]; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
        echo "Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done
DISPLAY=":$(tr -d '\n' <"$work/display")"
export DISPLAY
"$@"

#!/usr/bin/env bash
# Runs the port tests against a real MIDI system: a JACK server with the dummy driver (no sound
# card needed), under a server name of its own so that parallel runs do not meet. Installs what
# is missing, builds the preset `ports`, and stops the server by its process id when done, also
# on failure.
#
# Usage: scripts/ports-test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh jackd2
cmake --preset ports
cmake --build --preset ports

export JACK_DEFAULT_SERVER="halyard-ports-$$"
# No audio engine to keep in time here: no real-time scheduling (it needs privileges), and the
# dummy driver's defaults (48 kHz, 1024 frames).
jackd --no-realtime -d dummy >"build/dev/jackd.log" 2>&1 &
jackd_pid=$!
stop_jackd() {
    kill "$jackd_pid" 2>/dev/null || true
    wait "$jackd_pid" 2>/dev/null || true
}
trap stop_jackd EXIT

if ! jack_wait --server "$JACK_DEFAULT_SERVER" --wait --timeout 20 >/dev/null; then
    echo "ports-test: the JACK server did not answer (log: build/dev/jackd.log)" >&2
    tail -n 20 build/dev/jackd.log >&2 || true
    exit 1
fi

ctest --preset ports -j2 "$@"

#!/usr/bin/env bash
# Builds Halyard and runs the main job: our command-line host loads the real module, applies a
# few changes and prints the MIDI bytes the plug-in emits.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset dev
cmake --build --preset dev
exec build/dev/tools/halyard-host/halyard-host build/dev/Halyard.so --info \
    --set "Int: Maximum Parameter Rate=0" \
    --set "Int: Patch Select=0" \
    --set "Int: Pad X=1" \
    --set "SysCom: Master Tune=1" \
    --set "PchOsc Z[1]: Structure Type=1" \
    --syx build/dev/demo.syx

#!/usr/bin/env bash
# Builds Halyard and runs the main job: our command-line host loads the real VST 2.4 module,
# applies a few changes and prints the MIDI bytes the plug-in emits; then the same with the VST 3
# bundle, which emits the same bytes.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset dev
cmake --build --preset dev
changes=(
    --set "Int: Maximum Parameter Rate=0"
    --set "Int: Patch Select=0"
    --set "Int: Pad X=1"
    --set "SysCom: Master Tune=1"
    --set "PchOsc Z[1]: Structure Type=1"
)
build/dev/tools/halyard-host/halyard-host build/dev/Halyard.so --info "${changes[@]}" \
    --syx build/dev/demo.syx
echo
exec build/dev/tools/halyard-host/halyard-host build/dev/Halyard.vst3 --info "${changes[@]}" \
    --syx build/dev/demo-vst3.syx

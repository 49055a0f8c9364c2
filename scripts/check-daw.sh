#!/usr/bin/env bash
# Builds the Linux module and the VST 3 bundle (preset daw, in build/dev) and loads them in real
# hosts, headless: Ardour 7's scanners and sessions with a MIDI track (what the plug-in sends
# after a change, the MIDI echo, and for VST 3 a data set and a session saved and loaded again),
# and Qtractor's scanner. Installs Ardour and Qtractor from Debian when they are missing.
#
# Usage: scripts/check-daw.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh ardour qtractor
cmake --preset daw
cmake --build --preset daw
ctest --preset daw

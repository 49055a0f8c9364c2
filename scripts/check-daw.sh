#!/usr/bin/env bash
# Builds the Linux module (preset daw, build/daw) and loads it in real hosts, headless: Ardour 7's
# scanner and a session with a MIDI track (the control change of a performance control and the
# MIDI echo after the plug-in), and Qtractor's scanner. Installs Ardour and Qtractor from Debian
# when they are missing.
#
# Usage: scripts/check-daw.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh ardour qtractor
cmake --preset daw
cmake --build --preset daw
ctest --preset daw

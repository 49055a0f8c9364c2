#!/usr/bin/env bash
# Installs what the window tests need on top of the build's own packages: a virtual X server,
# a program that clicks and drags in it, and the X utilities that list windows and take
# screenshots.
# Usage: scripts/setup-gui.sh
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/setup.sh xvfb xdotool x11-utils

#!/usr/bin/env bash
# Builds Halyard and runs the main job.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset dev
cmake --build --preset dev
build/dev/tools/halyard-map/halyard-map

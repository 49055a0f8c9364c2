#!/usr/bin/env bash
# Builds the data-set fuzzer with clang (preset "fuzz") and runs it for a bounded time.
# Installs clang 14 and its fuzzer runtime when they are missing.
# Usage: scripts/fuzz.sh [SECONDS]   (default 60)
# New inputs go to build/fuzz/corpus; the committed seeds in fuzz/corpus are only read.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
case "$seconds" in
'' | *[!0-9]*)
    echo "usage: scripts/fuzz.sh [SECONDS]" >&2
    exit 2
    ;;
esac

scripts/setup.sh clang-14 libclang-rt-14-dev

cmake --preset fuzz
cmake --build --preset fuzz
mkdir -p build/fuzz/corpus build/fuzz/crashes
build/fuzz/fuzz/halyard_dataset_fuzzer -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build/fuzz/crashes/ build/fuzz/corpus fuzz/corpus

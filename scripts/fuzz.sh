#!/usr/bin/env bash
# Builds the fuzzers with clang (preset "fuzz") and runs them for a bounded time in all, shared
# between the data-set decoder and the effect's MIDI input.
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
each=$((seconds / 2 > 0 ? seconds / 2 : 1))
for fuzzer in dataset effect_events; do
    mkdir -p "build/fuzz/corpus/$fuzzer" build/fuzz/crashes
    echo "=== halyard_${fuzzer}_fuzzer for ${each} s"
    "build/fuzz/fuzz/halyard_${fuzzer}_fuzzer" -max_total_time="$each" -print_final_stats=1 \
        -artifact_prefix=build/fuzz/crashes/ "build/fuzz/corpus/$fuzzer" fuzz/corpus
done

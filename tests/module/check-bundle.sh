#!/usr/bin/env bash
# Checks the Linux VST 3 bundle as hosts find it: BUNDLE/Contents/x86_64-linux/Halyard.so, a
# shared object that exports exactly the three entry points of a Linux VST 3 module.
#
# Usage: check-bundle.sh PATH/Halyard.vst3
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 PATH/Halyard.vst3" >&2
    exit 2
fi
bundle=$1
module=$bundle/Contents/$(uname -m)-linux/Halyard.so
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

[ -d "$bundle" ] || fail "no bundle folder at $bundle"
[ -f "$module" ] || fail "no module at $module"
if [ -f "$module" ]; then
    exports=$(nm -D --defined-only "$module" | awk '$2 ~ /^[TWV]$/ { print $3 }' | sort | tr '\n' ' ')
    echo "exports: $exports"
    [ "$exports" = "GetPluginFactory ModuleEntry ModuleExit " ] ||
        fail "exports are '$exports', expected exactly GetPluginFactory, ModuleEntry and ModuleExit"
fi
others=$(find "$bundle" -type f -not -path "$module" | tr '\n' ' ')
[ -z "$others" ] || fail "the bundle holds more than its module: $others"

if [ "$failures" -ne 0 ]; then
    echo "$bundle: $failures check(s) failed"
    exit 1
fi
echo "$bundle: module in place, three entry points"

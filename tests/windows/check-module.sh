#!/usr/bin/env bash
# Checks a built Windows module without running it: the PE format of the expected architecture,
# a DLL, exactly its entry points exported under their plain names, and no import but the
# Windows system DLLs (a host machine has no MinGW runtime: libstdc++-6.dll, libgcc_s_*.dll or
# libwinpthread-1.dll would make the module fail to load there).
#
# Usage: check-module.sh i686|x86_64 MODULE [EXPORT...]
# The exports default to the VST 2 module's, VSTPluginMain and createEffectInstance; the VST 3
# module (Halyard.vst3 in its bundle) has GetPluginFactory, InitDll and ExitDll.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 i686|x86_64 MODULE [EXPORT...]" >&2
    exit 2
fi
arch=$1
module=$2
shift 2
if [ $# -eq 0 ]; then
    set -- VSTPluginMain createEffectInstance
fi
expected_exports=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
expected_count=$#
case "$arch" in
i686) format=pei-i386 magic='(PE32)' ;;
x86_64) format=pei-x86-64 magic='(PE32+)' ;;
*)
    echo "unknown architecture $arch" >&2
    exit 2
    ;;
esac
objdump=$arch-w64-mingw32-objdump
if ! command -v "$objdump" >/dev/null; then
    echo "$objdump not found (install the Debian package binutils-mingw-w64-${arch//_/-})" >&2
    exit 2
fi
if [ ! -f "$module" ]; then
    echo "no module at $module (build it first, e.g. scripts/build-windows.sh)" >&2
    exit 2
fi

# An objdump for the other architecture does not read the file at all: say so, as a failed check.
headers=$("$objdump" -p "$module" 2>&1) || true
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

actual_format=$("$objdump" -f "$module" 2>&1 | sed -n 's/.*file format //p') || true
echo "format: $actual_format"
[ "$actual_format" = "$format" ] || fail "file format is '$actual_format', expected '$format'"
grep -q "^Magic.*$magic" <<<"$headers" || fail "optional header is not $magic"
grep -q '^[[:space:]]*DLL$' <<<"$headers" || fail "the file is not marked as a DLL"

# Names from the export name table; their count must also match the export address table, so an
# export by ordinal alone cannot hide.
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' \
    <<<"$headers" | sort | tr '\n' ' ')
address_entries=$(sed -n '/^Export Address Table/,/^$/p' <<<"$headers" | grep -c 'Export RVA' ||
    true)
echo "exports: $exports($address_entries in the address table)"
[ "$exports" = "$expected_exports" ] ||
    fail "exports are '$exports', expected exactly '$expected_exports'"
[ "$address_entries" = "$expected_count" ] ||
    fail "the export address table has $address_entries entries, not $expected_count"

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | sort -f | tr '\n' ' ')
echo "imports: $imports"
[ -n "$imports" ] || fail "no imports found (is this a PE file objdump can read?)"
for dll in $imports; do
    case "${dll,,}" in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | winmm.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll) ;;
    *) fail "imports $dll, which is not a Windows system DLL" ;;
    esac
done

if [ "$failures" -ne 0 ]; then
    echo "$module: $failures check(s) failed"
    exit 1
fi
echo "$module: PE $arch DLL, entry points $expected_exports, system imports only"

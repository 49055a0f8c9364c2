#!/usr/bin/env bash
# Builds Halyard.dll and the VST 3 bundle's module for 32-bit and 64-bit Windows with Debian's
# MinGW-w64 cross compilers and checks the four files: PE format of their architecture, exactly
# their entry points exported, no import but Windows system DLLs. Installs the cross compilers
# when they are missing.
#
# Usage: scripts/build-windows.sh [--test]
#   --test   also builds the Windows test programs and runs them under Wine: the module tests
#            against build/win64/Halyard.dll and the 64-bit bundle, and the unit tests (the
#            32-bit modules cannot run here: Debian's 64-bit Wine has no 32-bit side).
# Results: build/win32/Halyard.dll, build/win64/Halyard.dll and the bundles
# build/win32/Halyard.vst3 (Contents/x86-win/Halyard.vst3) and build/win64/Halyard.vst3
# (Contents/x86_64-win/Halyard.vst3). To stage them for copying to a Windows machine:
# cmake --install build/win32 --strip; cmake --install build/win64 --strip (into out/win32 and
# out/win64; give both the same --prefix for one bundle with both modules).
set -euo pipefail
cd "$(dirname "$0")/.."

test=false
case "${1:-}" in
"") ;;
--test) test=true ;;
*)
    echo "usage: $0 [--test]" >&2
    exit 2
    ;;
esac

packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686
    binutils-mingw-w64-x86-64)
if $test; then
    packages+=(wine64 googletest xvfb)
fi
scripts/setup.sh "${packages[@]}"

for preset in win32 win64; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
done

if $test; then
    # The test build's ctest runs the static checks of both modules too.
    cmake --preset win64-tests
    cmake --build --preset win64-tests
    ctest --preset win64-tests -j2
else
    tests/windows/check-module.sh i686 build/win32/Halyard.dll
    tests/windows/check-module.sh x86_64 build/win64/Halyard.dll
    vst3_exports=(GetPluginFactory InitDll ExitDll)
    tests/windows/check-module.sh i686 build/win32/Halyard.vst3/Contents/x86-win/Halyard.vst3 \
        "${vst3_exports[@]}"
    tests/windows/check-module.sh x86_64 build/win64/Halyard.vst3/Contents/x86_64-win/Halyard.vst3 \
        "${vst3_exports[@]}"
fi

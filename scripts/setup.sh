#!/usr/bin/env bash
# Installs what the build needs on a fresh Debian 12 machine, and nothing when all is there.
# Usage: scripts/setup.sh [extra Debian packages...]
set -euo pipefail

packages=(cmake g++ ninja-build libgtest-dev libbenchmark-dev clang-format librtmidi-dev
    libjack-jackd2-dev libasound2-dev libstb-dev fonts-dejavu-core libx11-dev libxext-dev "$@")
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends \
        "${missing[@]}"
fi

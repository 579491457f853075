#!/usr/bin/env bash
# Builds a release build of the emulator and starts it: ./run.sh [arguments]
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
vrn_install_packages "${VRN_BUILD_PACKAGES[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)"
if [ -x build/release/host/vrn ]; then
    exec build/release/host/vrn "$@"
fi
echo "Built. The program itself (vrn) is not part of the build yet."

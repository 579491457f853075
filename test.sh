#!/usr/bin/env bash
# Installs what the build needs, checks the includes against the layer order,
# builds the fuzz targets (clang), the tests (sanitized), the benchmarks and
# the program (release), and runs every test, the fuzz targets briefly among
# them. The last line is ctest's summary.
set -uo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
vrn_install_packages "${VRN_BUILD_PACKAGES[@]}" "${VRN_TEST_PACKAGES[@]}" || exit 1
jobs=$(nproc)

# No include against the layer order (tools/layers.txt), before anything builds.
python3 tools/check_layers.py || exit 1

# The fuzz targets need clang's libFuzzer; the tests run them from here.
CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRN_FUZZ=ON -DVRN_GUI=OFF >/dev/null || exit 1
cmake --build build/fuzz -j"$jobs" || exit 1
# The tests that load through the emulated 1541 (ctest labels "drive" and
# "lorenz-disk") take minutes; VRN_DRIVE_TESTS=OFF lists them disabled.
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRN_TESTS=ON -DVRN_SANITIZE=ON \
    -DVRN_FUZZ_BIN="$PWD/build/fuzz/tests/fuzz" -DVRN_DRIVE_TESTS="${VRN_DRIVE_TESTS:-ON}" >/dev/null || exit 1
cmake --build build/test -j"$jobs" || exit 1
# Benchmarks and the program, optimised and without sanitizers (built, not run).
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
cmake --build build/release -j"$jobs" || exit 1

log=$(mktemp)
(cd build/test && ctest --output-on-failure -j"$jobs" 2>&1) | tee "$log"
status=${PIPESTATUS[0]}
summary=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
rm -f "$log"
[ -n "$summary" ] || summary="0% tests passed, 1 tests failed out of 1 (ctest printed no summary)"
echo "$summary"
exit "$status"

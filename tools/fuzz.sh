#!/usr/bin/env bash
# The fuzz targets (tests/fuzz).
#   tools/fuzz.sh [SECONDS] [TARGET...]
#       builds them with clang in build/fuzz and runs each TARGET (default:
#       all) for SECONDS (default 60) on every core (or on VRN_FUZZ_JOBS
#       parallel jobs); new inputs gather in
#       build/fuzz/corpus/TARGET, faults in build/fuzz/artifacts.
#   tools/fuzz.sh --run BIN_DIR TARGET --seconds N
#       one brief run over the seeds, as the tests do it; exits non-zero when
#       the target finds a fault, with the input saved and its path printed.
set -uo pipefail
cd "$(dirname "$0")/.."
targets_all=(state snapshot config romset command_line program g64 d64 crt tap program_tape image_entries folder_listing cardlist monitor netplay)

run_target() {  # bin_dir target libFuzzer-options...
    local bin=$1 target=$2
    shift 2
    local exe=$bin/fuzz_$target seeds=$bin/seeds/$target corpus=$bin/corpus/$target
    local artifacts=$bin/artifacts
    [ -x "$exe" ] || { echo "fuzz: $exe is not built" >&2; return 2; }
    mkdir -p "$corpus" "$artifacts"
    "$exe" -seed=1 -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$target-" "$@" "$corpus" "$seeds"
    local status=$?
    if [ $status -ne 0 ]; then
        echo "fuzz: $target found a fault; the input is saved in $artifacts:" >&2
        ls -1t "$artifacts" | grep "^$target-" | head -n 3 | sed "s|^|  $artifacts/|" >&2
    fi
    return $status
}

if [ "${1:-}" = "--run" ]; then
    [ $# -eq 5 ] && [ "$4" = "--seconds" ] || { echo "usage: $0 --run BIN_DIR TARGET --seconds N" >&2; exit 2; }
    run_target "$2" "$3" -max_total_time="$5"
    exit $?
fi

seconds=${1:-60}
jobs=${VRN_FUZZ_JOBS:-$(nproc)}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${targets_all[@]}")
CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRN_FUZZ=ON -DVRN_GUI=OFF >/dev/null || exit 1
cmake --build build/fuzz -j"$(nproc)" || exit 1
bin=$PWD/build/fuzz/tests/fuzz
status=0
for t in "${targets[@]}"; do
    echo "== fuzz_$t for ${seconds}s (job logs in $bin/logs/$t)"
    # Parallel jobs write a log each into the current folder: give them theirs.
    mkdir -p "$bin/logs/$t"
    (cd "$bin/logs/$t" && rm -f fuzz-*.log &&
     run_target "$bin" "$t" -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs") || status=1
    total=$(cat "$bin/logs/$t"/fuzz-*.log 2>/dev/null | grep -o 'stat::number_of_executed_units: [0-9]*' |
            awk '{n += $2} END {print n + 0}')
    echo "== fuzz_$t: $total executions"
done
exit $status

#!/usr/bin/env bash
# Builds and runs the test suite: the second build's tests, the fuzz targets (with clang) and the
# whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
. tools/ensure-deps.sh
korvanti_ensure_deps
jobs="$(korvanti_jobs)"
# The embedded Ruby interpreter keeps its heap until exit; every other leak still fails a test.
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Builds that only run tests need no debug information.
quick_flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g0" -DKORVANTI_BENCH=OFF)
# The test builds compile several sources per unit: the suite is mostly compile time.
unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)

# Second build: only the tests of the units whose settings it flips.
cmake -S . -B build-second "${quick_flags[@]}" "${unity[@]}" -DKORVANTI_SECOND_BUILD=ON
cmake --build build-second -j "$jobs" --target korvanti test_app test_control test_agent
ctest --test-dir build-second --output-on-failure -j "$jobs" --timeout 300 -E '_NOT_BUILT$'

if command -v clang++ >/dev/null 2>&1; then
    fuzz_targets=()
    for src in fuzz/*.cpp; do
        name="$(basename "$src" .cpp)"
        fuzz_targets+=("fuzz_${name%_fuzz}")
    done
    if [ ${#fuzz_targets[@]} -gt 0 ]; then
        CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g0" \
            -DKORVANTI_FUZZ=ON -DKORVANTI_TESTS=OFF -DKORVANTI_BENCH=OFF "${unity[@]}"
        cmake --build build-fuzz -j "$jobs" --target "${fuzz_targets[@]}"
        tools/run-fuzzers.sh build-fuzz "${KORVANTI_FUZZ_SECONDS:-60}" "${fuzz_targets[@]}"
    fi
else
    echo "clang++ not found: fuzz targets skipped"
fi

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DKORVANTI_SANITIZE=ON -DKORVANTI_BENCH=OFF "${unity[@]}"
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs" --timeout 300

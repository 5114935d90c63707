#!/usr/bin/env bash
# Builds and runs the test suite: sanitized build, second build, and (with clang) the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")"
. tools/ensure-deps.sh
korvanti_ensure_deps
jobs="$(korvanti_jobs)"
# The embedded Ruby interpreter keeps its heap until exit; every other leak still fails a test.
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The second build flips the build settings; its own tests prove what they change.
cmake -S . -B build-second -DCMAKE_BUILD_TYPE=Debug -DKORVANTI_SECOND_BUILD=ON -DKORVANTI_BENCH=OFF
cmake --build build-second -j "$jobs"
ctest --test-dir build-second --output-on-failure -j "$jobs" --timeout 300

if command -v clang++ >/dev/null 2>&1; then
    CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANTI_FUZZ=ON \
        -DKORVANTI_TESTS=OFF -DKORVANTI_BENCH=OFF
    cmake --build build-fuzz -j "$jobs"
    tools/run-fuzzers.sh build-fuzz "${KORVANTI_FUZZ_SECONDS:-60}"
else
    echo "clang++ not found: fuzz targets skipped"
fi

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DKORVANTI_SANITIZE=ON
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs" --timeout 300

#!/usr/bin/env bash
# Builds korvanti (Release) in build/ and starts it from the repository root with the given options.
set -euo pipefail
cd "$(dirname "$0")"
. tools/ensure-deps.sh
korvanti_ensure_deps

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKORVANTI_TESTS=OFF -DKORVANTI_BENCH=OFF
cmake --build build -j "$(korvanti_jobs)" --target korvanti
exec build/bin/korvanti "$@"

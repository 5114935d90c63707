#!/usr/bin/env bash
# Runs every fuzz target of a build for a bounded time, seeded from its corpus and real server traffic.
# Usage: tools/run-fuzzers.sh <build dir> <seconds per target>
set -euo pipefail
build="$1"
seconds="$2"
root="$(cd "$(dirname "$0")/.." && pwd)"
shared="${KORVANTI_SHARED_DIR:-$root/../shared}"
frames="$shared/protocol/server-frames.txt"

seeds="$build/seeds/frames"
rm -rf "$seeds" && mkdir -p "$seeds"
if [ -f "$frames" ]; then
    split -l 1 -a 4 "$frames" "$seeds/frame-"
fi

shopt -s nullglob
targets=("$build"/bin/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets built"
    exit 0
fi
for target in "${targets[@]}"; do
    name="$(basename "$target")"
    name="${name#fuzz_}"
    work="$root/fuzz/corpus-run/$name"
    mkdir -p "$work"
    corpora=("$work" "$seeds")
    if [ -d "$root/fuzz/corpus/$name" ]; then
        corpora+=("$root/fuzz/corpus/$name")
    fi
    echo "fuzzing $name for $seconds s"
    "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 "${corpora[@]}"
done

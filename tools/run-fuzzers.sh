#!/usr/bin/env bash
# Runs fuzz targets of a build for a bounded time each, seeded from their corpus directories
# (fuzz/corpus/<name>/) and from real server traffic.
# Usage: tools/run-fuzzers.sh <build dir> <seconds per target> <target>...
set -euo pipefail
build="$1"
seconds="$2"
shift 2
root="$(cd "$(dirname "$0")/.." && pwd)"
frames="${KORVANTI_SHARED_DIR:-$root/../shared}/protocol/server-frames.txt"

seeds="$build/seeds/frames"
rm -rf "$seeds" && mkdir -p "$seeds"
if [ -f "$frames" ]; then
    sh "$root/fuzz/make_corpus.sh" "$frames" "$seeds" >/dev/null
fi

for target in "$@"; do
    name="${target#fuzz_}"
    work="$root/fuzz/corpus-run/$name"
    mkdir -p "$work"
    corpora=("$work" "$seeds")
    if [ -d "$root/fuzz/corpus/$name" ]; then
        corpora+=("$root/fuzz/corpus/$name")
    fi
    log="$build/$target.log"
    echo "fuzzing $name for $seconds s (log: $log)"
    if ! "$build/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
        "${corpora[@]}" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz target $name failed"
        exit 1
    fi
    tail -n 8 "$log"
done

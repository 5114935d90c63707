#!/usr/bin/env bash
# Runs fuzz targets of a build side by side, each for a bounded time, seeded from their corpus
# directories (fuzz/corpus/<name>/) and from real server traffic.
# Usage: tools/run-fuzzers.sh <build dir> <seconds per target> <target>...
set -euo pipefail
build="$1"
seconds="$2"
shift 2
root="$(cd "$(dirname "$0")/.." && pwd)"
frames="$root/tests/data/server-frames.txt"

seeds="$build/seeds/frames"
rm -rf "$seeds" && mkdir -p "$seeds"
if [ -f "$frames" ]; then
    sh "$root/fuzz/make_corpus.sh" "$frames" "$seeds" >/dev/null
fi

pids=()
for target in "$@"; do
    name="${target#fuzz_}"
    work="$root/fuzz/corpus-run/$name"
    mkdir -p "$work"
    corpora=("$work" "$seeds")
    if [ -d "$root/fuzz/corpus/$name" ]; then
        corpora+=("$root/fuzz/corpus/$name")
    fi
    echo "fuzzing $name for $seconds s (log: $build/$target.log)"
    "$build/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
        "${corpora[@]}" >"$build/$target.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!pids[@]}"; do
    target="${@:i+1:1}"
    if wait "${pids[$i]}"; then
        echo "== $target"
        tail -n 8 "$build/$target.log"
    else
        echo "== $target FAILED"
        tail -n 60 "$build/$target.log"
        failed=1
    fi
done
exit "$failed"

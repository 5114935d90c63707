#!/bin/sh
# Seed corpus for fuzz_sexpparser: one file per perception message of a real server session.
# Usage: fuzz/make_corpus.sh [frames file] [corpus dir]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
frames=${1:-"$here/../tests/data/server-frames.txt"}
out=${2:-"$here/corpus-run"}
if [ ! -r "$frames" ]; then
    echo "make_corpus.sh: cannot read $frames" >&2
    exit 1
fi
mkdir -p "$out"
awk -v dir="$out" 'length($0) > 0 {
    name = sprintf("%s/frame-%04d", dir, NR)
    printf "%s", $0 > name
    close(name)
}' "$frames"
echo "$out"

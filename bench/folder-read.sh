#!/usr/bin/env bash
# Times md_read_folder on a generated book of 200 files and 10 MiB (bench/make-book.mjs) against
# plainly reading the same bytes, and prints the medians, MB/s, their ratio and the peak memory.
#   bench/folder-read.sh [runs]        BUILD_DIR=<dir> picks the build folder (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
if [[ ! -f $build/build.ninja ]]; then
    cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" --target folder_read_bench

book=$(mktemp -d)
trap 'rm -rf "$book"' EXIT
node bench/make-book.mjs "$book" --files 200 --bytes 10485760
"$build/bench/folder_read_bench" "$book" "${1:-9}"

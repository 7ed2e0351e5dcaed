#!/usr/bin/env bash
# marked's speed in WebKit's JavaScript engine by file size and on a 10 MiB book, as marked ships
# and with web/src/markdown/marked-jit.ts applied. Prints one table per run; the checksum column must
# be equal between the two runs (the same HTML). Not a test: figures only.
#
#   bench/marked-jsc.sh [fixed|plain|docs|patterns|docs-patterns] ...   (default: fixed, then plain)
#
# "docs" is "fixed" with the page's rules for documentation (alerts, footnotes, math, definition
# lists). "patterns" lists the regular expressions the engine leaves to its interpreter during a
# parse; "docs-patterns" does so with those rules added.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"
out="$build/marked-jsc"
mkdir -p "$out"

cmake -S "$root" -B "$build" -G Ninja -DQUILLMERE_TESTS=OFF -DQUILLMERE_WINDOW=OFF >/dev/null
cmake --build "$build" --target qm_jsc_run -j2 >/dev/null
(cd "$root/web" && [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error)
(cd "$root/web" && node bench/bundle.mjs bench/marked-jsc.ts "$out/marked-jsc.js")

# The repository's book generator, when present, gives every row the shape of a real book: sets of
# 5 KB, 50 KB, 200 KB and 1 MiB files and the 10 MiB book of 200 files; otherwise the benchmark
# generates its own (denser in inline markup and lists, so slower per MB).
sets=()
if [ -f "$root/bench/make-book.mjs" ]; then
    make_set() { # label files bytes
        local dir="$out/set-${1// /}"
        rm -rf "$dir" && node "$root/bench/make-book.mjs" "$dir" --files "$2" --bytes "$3" >/dev/null
        find "$dir" -maxdepth 1 -name '*.md' | sort >"$dir.list"
        sets+=("$1:$dir.list")
    }
    make_set "5 KB" 200 1024000
    make_set "50 KB" 40 2048000
    make_set "200 KB" 10 2048000
    make_set "1 MiB" 2 2097152
    make_set "book" 200 10485760
fi

run() { "$build/bench/qm_jsc_run" "$out/marked-jsc.js" "$1" ${sets[@]+"${sets[@]}"}; }
if [ $# -eq 0 ]; then
    run fixed
    run plain
elif [ "$1" = patterns ] || [ "$1" = docs-patterns ]; then
    JSC_dumpCompiledRegExpPatterns=1 "$build/bench/qm_jsc_run" "$out/marked-jsc.js" "$1" 2>&1 |
        grep -E "^/.*: Can't|^parsed" | sort -u
else
    for mode in "$@"; do run "$mode"; done
fi

#!/usr/bin/env bash
# marked's speed in WebKit's JavaScript engine by file size and on a 10 MiB book, as marked ships
# and with web/src/render/marked-jit.ts applied. Prints one table per run; the checksum column must
# be equal between the two runs (the same HTML). Not a test: figures only.
#
#   bench/marked-jsc.sh [fixed|plain|profile|patterns] ...   (default: fixed, then plain)
#
# "patterns" lists the regular expressions the engine leaves to its interpreter;
# "profile" shows where the parse time goes, per tokenizer method.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"
out="$build/marked-jsc"
mkdir -p "$out"

cmake -S "$root" -B "$build" -G Ninja -DQUILLMERE_TESTS=OFF -DQUILLMERE_WINDOW=OFF >/dev/null
cmake --build "$build" --target qm_jsc_run -j2 >/dev/null
(cd "$root/web" && [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error)
(cd "$root/web" && node bench/bundle.mjs bench/marked-jsc.ts "$out/marked-jsc.js")

# The repository's book generator, when present, gives the book row its real-world shape.
book=()
if [ -f "$root/bench/make-book.mjs" ]; then
    rm -rf "$out/book" && node "$root/bench/make-book.mjs" "$out/book" >/dev/null
    mapfile -t book < <(find "$out/book" -maxdepth 1 -name '*.md' | sort)
fi

run() { "$build/bench/qm_jsc_run" "$out/marked-jsc.js" "$1" ${book[@]+"${book[@]}"}; }
if [ $# -eq 0 ]; then
    run fixed
    run plain
elif [ "$1" = patterns ]; then
    JSC_dumpCompiledRegExpPatterns=1 "$build/bench/qm_jsc_run" "$out/marked-jsc.js" patterns 2>&1 |
        grep -E "^/.*: Can't|^parsed" | sort -u
else
    for mode in "$@"; do run "$mode"; done
fi

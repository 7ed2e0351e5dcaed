#!/usr/bin/env bash
# Times big books in the real viewer window (bench/book-window.mjs drives it through
# WebKitWebDriver): a synthetic 10 MiB book of 200 files (nine code fences in ten name their
# language) and a code-heavy 2.5 MB book of 100 files. For each, opening and then reloading the
# folder: time from the reload event (the md_read_folder request follows) to the book shown,
# split by stage, the longest main-thread stall, how long real clicks took to reach the page and
# the longest gap between progress updates, the longest
# stall in the two seconds after the book is shown (files near the view still going in), the
# scroll-spy update cost, the time to draw the diagrams near the view, stalls while reading,
# the cost of a font change, find over the whole book (time from the last key to the count, and
# the longest stall), the web process's memory (PSS, and its peak resident size), and printing
# the reloaded book: the time from the print event to the print call, the longest stall
# meanwhile, and the time the window then takes to write the book as a PDF.
#
# The books take turns for the given number of rounds (each a fresh window); every run is printed,
# then the median of each figure over the rounds: on a shared machine a single run can be a third
# slower or faster than the next.
#
#   bench/book-window.sh [build dir | quillmere executable] [rounds]     (defaults: build, 3)
#
# With PRINT_SOON=1 the reloaded book is printed as soon as it is shown, without reading, finding
# or resting first: the reader who opens a folder only to print it.
#
# Without a display it runs itself under xvfb-run and dbus-run-session.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-build}
rounds=${2:-3}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "rounds must be a positive number, not $rounds" >&2; exit 2; }
app=$target
[[ -d $target ]] && app=$target/native/shell/quillmere
[[ -x $app ]] || { echo "missing $app: build it first (cmake --build $target --target quillmere)" >&2; exit 1; }

if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node bench/make-book.mjs "$work/big" --files 200 --bytes 10485760 --tagged-share 0.9 >&2
node bench/make-book.mjs "$work/code" --files 100 --bytes 2500000 --tagged-share 0.9 --code-share 0.7 >&2

openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 0.5

# The native side's share of the reply (read and JSON text), from the folder-read benchmark when
# it is built beside the app; the rest of the reply time is the transfer into the page.
reader=$(dirname "$app")/../../bench/folder_read_bench
declare -A native
for book in code big; do
    native[$book]=""
    if [[ -x $reader ]]; then
        native[$book]=$("$reader" "$work/$book" 3 | sed -nE 's/^md_read_folder: +([0-9.]+) ms.*/\1/p')
    fi
done
for round in $(seq "$rounds"); do
    for book in code big; do
        node bench/book-window.mjs "$app" "$work/$book" "$book" |
            node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>{for(const l of s.trim().split("\n")){const r=JSON.parse(l);r.native=Number(process.argv[1])||undefined;r.round=Number(process.argv[2]);console.log(JSON.stringify(r))}})' "${native[$book]}" "$round" |
            tee -a "$work/results.jsonl"
    done
done

node --input-type=module - "$work/results.jsonl" <<'JS'
import { readFileSync } from "node:fs";
const rows = readFileSync(process.argv[2], "utf8").trim().split("\n").map((line) => JSON.parse(line));
const ms = (value) => (value === undefined ? "-" : `${Math.round(value)}`);
const median = (list) => (list.length ? [...list].sort((a, b) => a - b)[list.length >> 1] : undefined);
const stageNames = ["parse", "highlight", "wait", "sanitize", "render", "insert", "layout"];
console.log(`\nbook window, ${new Date().toISOString()} (load ${readFileSync("/proc/loadavg", "utf8").split(" ")[0]})`);
console.log("all times in ms from the reload event; before read = until the md_read_folder request (the page waits for its render worker to start);");
console.log("read = md_read_folder in the native side alone (folder-read benchmark), transfer = reply - read;");
console.log("parse and highlight run in the render worker where it runs (parse excludes highlight), wait = the page waiting for it;");
console.log("render = the whole renderFiles call with its pauses; layout = the first layout after insert, with the files in view put in;");
console.log("stall = the longest main-thread stall until the book is shown, after shown = the longest in the two seconds after;");
console.log("clicks = real clicks made while the book loads (five a second), click max and median = the time each took to reach the page");
const head = ["book", "run", "round", "total", "before read", "reply", "read", "transfer", "after reply", ...stageNames, "stall", "clicks", "click max", "click median", "progress gap", "after shown", "diagrams", "diagram stall", "PSS MiB", "peak RSS MiB"];
const figures = (row) => [
  row.total, row.beforeRead, row.reply, row.native,
  row.native === undefined ? undefined : row.reply - row.native, row.afterReply,
  ...stageNames.map((name) => row.stages[name]), row.stall,
  row.clicks.length, row.clicks.length ? Math.max(...row.clicks) : undefined, median(row.clicks),
  row.progressGap, row.afterShown, row.diagramsMs, row.diagramStall, row.pssMiB, row.peakRssMiB,
];
console.log(head.join(" | "));
for (const row of rows) console.log([row.label, row.kind, row.round, ...figures(row).map(ms)].join(" | "));
const rounds = new Set(rows.map((row) => row.round)).size;
if (rounds > 1) {
  console.log(`\nmedian of ${rounds} rounds, figure by figure:`);
  console.log(head.filter((name) => name !== "round").join(" | "));
  for (const label of ["code", "big"]) {
    for (const kind of ["open", "reload"]) {
      const runs = rows.filter((row) => row.label === label && row.kind === kind).map(figures);
      if (runs.length === 0) continue;
      const columns = runs[0].map((_, i) => median(runs.map((run) => run[i]).filter((value) => value !== undefined)));
      console.log([label, kind, ...columns.map(ms)].join(" | "));
    }
  }
  console.log("");
}
for (const row of rows.filter((r) => r.print)) {
  const { toPrint, stall, progress, written, pages, elements, rested, stages = {} } = row.print;
  const spent = Object.entries(stages).map(([stage, total]) => `${stage} ${ms(total)}`).join(", ");
  console.log(
    `${row.label}, round ${row.round}: after resting ${ms(rested)} ms until the book was sanitised ahead, ` +
      `print event to the print call ${ms(toPrint)} ms, longest stall meanwhile ${ms(stall)} ms ` +
      `(${progress.length} progress steps shown; of it in the page's stages: ${spent || "-"} ms); the window then wrote ${pages ?? "-"} pages as a PDF in ${ms(written)} ms ` +
      `(${elements} elements in the book)`,
  );
}
for (const row of rows.filter((r) => r.scroll)) {
  const { spy, frames, diagrams, readingStall, font, fontElements, fills, drawings } = row.scroll;
  const sum = (list) => list.reduce((total, value) => total + value, 0);
  const max = (list) => (list.length ? Math.max(...list) : undefined);
  console.log(
    `${row.label}, round ${row.round}: scroll-spy update median ${median(spy)?.toFixed(2) ?? "-"} ms, max ${max(spy)?.toFixed(2) ?? "-"} ms ` +
      `(${spy.length} updates while scrolling 120 px a frame); jump to the second frame after it median ${ms(median(frames))} ms, ` +
      `max ${ms(max(frames))} ms; to the diagrams there drawn max ${ms(max(diagrams))} ms; longest stall while reading ` +
      `${ms(readingStall)} ms (files put in: ${fills.length}, median ${ms(median(fills))} ms, max ${ms(max(fills))} ms; ` +
      `diagrams drawn: ${drawings.length}, max ${ms(max(drawings))} ms, total ${ms(sum(drawings))} ms); ` +
      `font change after a rest ${font.map(ms).join(" / ")} ms (${fontElements ?? "-"} elements in the book)`,
  );
}
for (const row of rows.filter((r) => r.find)) {
  const runs = Object.entries(row.find).map(
    ([name, run]) =>
      `${name} ${run.count}: ${ms(run.afterLastKey)} ms after the last key, longest stall ${ms(run.stall)} ms ` +
      `(${ms(run.stallWithMove)} ms with the move to the match)`,
  );
  console.log(`${row.label}, round ${row.round}: find (Ctrl+F, words typed with real keys): ${runs.join("; ")}`);
}
JS

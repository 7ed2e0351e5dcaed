// Renders a synthetic book through the page's rendering pipeline in Node, with jsdom as the DOM,
// and prints time and MB/s per stage. Usage (from web/):
//   npm run bench -- [--book <folder>] [--files N] [--bytes B] [--seed S] [--tagged-share F]
// Without --book, the repository's book generator (bench/make-book.mjs) writes one to a
// temporary folder with the other options (default: 200 files, 10 MiB).
import { JSDOM } from "jsdom";
import { runnerImport } from "vite";
import { fileURLToPath } from "node:url";

// DOMPurify binds to the page's window on first use; give it jsdom's before anything renders.
globalThis.window = new JSDOM("<!doctype html><html><body></body></html>").window;

const entry = fileURLToPath(new URL("./render-bench.ts", import.meta.url));
const { module } = await runnerImport(entry, { configFile: false, logLevel: "warn" });
await module.main(process.argv.slice(2));

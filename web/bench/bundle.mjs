// Bundles one TypeScript entry (with marked and whatever it imports) into a single classic script
// that the engine runner `qm_jsc_run` can evaluate: node bench/bundle.mjs <entry.ts> <out.js>
import { build } from "vite";
import { resolve } from "node:path";

const [entry, out] = process.argv.slice(2);
if (!entry || !out) {
  console.error("usage: node bench/bundle.mjs <entry.ts> <out.js>");
  process.exit(2);
}
const file = resolve(out);
await build({
  configFile: false,
  logLevel: "warn",
  build: {
    lib: { entry: resolve(entry), formats: ["iife"], name: "bench", fileName: () => "bundle.js" },
    outDir: resolve(file, ".."),
    emptyOutDir: false,
    minify: false,
    target: "es2022",
    rollupOptions: { output: { entryFileNames: file.split("/").pop() } },
  },
});

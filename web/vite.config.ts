/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import vue from "@vitejs/plugin-vue";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

/**
 * The update feed's address as the top-level build declares it. The native build hands the page
 * its own value; the dev server, a plain page build and the unit tests take this one, so that the
 * address is written down once.
 */
function declaredFeedUrl(): string {
  const cmake = readFileSync(new URL("../CMakeLists.txt", import.meta.url), "utf8");
  const declared = /set\(QUILLMERE_UPDATE_FEED_URL\s+"([^"]+)"/.exec(cmake)?.[1];
  if (!declared) throw new Error("CMakeLists.txt declares no QUILLMERE_UPDATE_FEED_URL");
  return declared;
}
process.env.VITE_UPDATE_FEED_URL ||= declaredFeedUrl();

// The native build embeds everything in ../dist; hashed names let the page cache forever.
export default defineConfig({
  plugins: [vue()],
  base: "./",
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    assetsDir: "assets-build",
    target: "es2022",
    // The host page, and the page of the frame in which Mermaid draws.
    rolldownOptions: {
      input: {
        index: fileURLToPath(new URL("./index.html", import.meta.url)),
        "diagram-frame": fileURLToPath(new URL("./diagram-frame.html", import.meta.url)),
      },
    },
  },
  server: { port: 1420, strictPort: true },
  test: {
    environment: "jsdom",
    include: ["tests/**/*.test.ts"],
  },
});

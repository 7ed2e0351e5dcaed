/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import vue from "@vitejs/plugin-vue";
import { fileURLToPath } from "node:url";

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

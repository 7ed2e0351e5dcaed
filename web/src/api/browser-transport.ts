// A stand-in for the shell when the page runs in a plain browser (`npm run dev` outside the
// viewer): settings live in memory, and the folder picker and the manual return a small sample
// book, so every view can be tried without the native side.
import { FakeTransport } from "./fake-transport";
import type { FolderResult } from "./types";

const SAMPLE_FOLDER = "/sample";

const SAMPLE_FILES = [
  {
    name: "01_はじめに.md",
    content: [
      "# はじめに",
      "",
      "This sample book stands in for a folder while the page runs in a browser.",
      "",
      "## Code",
      "",
      "```ts",
      'const greeting: string = "hello";',
      "```",
      "",
      "| Key | Value |",
      "|:----|------:|",
      "| a   | 1     |",
    ].join("\n"),
  },
  {
    name: "02_Diagram.md",
    content: [
      "# Diagram",
      "",
      "```mermaid",
      "graph TD",
      "  A --> B",
      "```",
      "",
      "[Back](#01_はじめに--はじめに)",
    ].join("\n"),
  },
];

function sampleBook(folder: string): FolderResult {
  return {
    folder,
    files: SAMPLE_FILES.map((file) => ({ ...file, path: `${folder}/${file.name}` })),
    warnings: [],
  };
}

export function createBrowserTransport(win: Window): FakeTransport {
  let settings: Record<string, unknown> = {};
  return new FakeTransport(
    {
      db_get_settings: () => settings,
      db_save_settings: (args) => {
        settings = { ...settings, ...(args.patch as Record<string, unknown>) };
        return settings;
      },
      md_read_folder: (args) => sampleBook(String(args.folder)),
      md_read_manual: () => sampleBook("docs"),
      app_exe_dir: () => "/",
      app_docs_dir: () => "docs",
      app_quit: () => null,
    },
    {
      pick_folder: () => SAMPLE_FOLDER,
      show_message: (args) => win.alert(`${String(args.title)}\n\n${String(args.message)}`),
      ask_confirm: (args) => win.confirm(`${String(args.title)}\n\n${String(args.message)}`),
      app_version: () => "0.0.0",
      open_url: (args) => {
        win.open(String(args.url), "_blank", "noopener");
        return null;
      },
    },
  );
}

// Dev-only: builds the page into a scratch folder together with "harness.html", a copy of the
// host page that installs a stand-in for the shell's message handler before the page's script
// runs. The stand-in serves the Markdown files of one real folder, so the page can be looked at
// in a plain browser (Chromium headless, say) with a book of one's own. Nothing of this reaches
// the shipped build.
//
//   node harness/build-harness.mjs <markdown folder> <out dir>
//   (cd <out dir> && python3 -m http.server 8731)
//   open http://127.0.0.1:8731/harness.html            dark theme
//   open http://127.0.0.1:8731/harness.html?light      light theme
//   ...?click=.qm-toc-toggle&scroll=1200                 press elements, scroll the book
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";

const [folderArg, outArg] = process.argv.slice(2);
if (!folderArg || !outArg) {
  console.error("usage: node harness/build-harness.mjs <markdown folder> <out dir>");
  process.exit(2);
}
const folder = resolve(folderArg);
const out = resolve(outArg);

execFileSync("npx", ["vite", "build", "--outDir", out, "--emptyOutDir"], { stdio: "inherit" });

const files = readdirSync(folder)
  .filter((name) => /\.md$/i.test(name))
  .sort((a, b) => a.localeCompare(b, "en", { numeric: true }))
  .map((name) => ({
    name,
    path: join(folder, name),
    content: readFileSync(join(folder, name), "utf8"),
  }));

const fakeShell = `
<script>
  (() => {
    const book = ${JSON.stringify({ folder, files, warnings: [] })};
    // ?light starts in the light theme, ?empty opens nothing at start, ?warn adds warnings.
    const params = new URLSearchParams(location.search);
    if (params.has("warn")) {
      book.warnings = ["長すぎるファイルを省略しました: huge.md", "ファイル数が上限を超えました"];
    }
    let settings = {
      darkMode: !params.has("light"),
      restoreLastFolder: true,
      hasOpenedFolder: !params.has("empty"),
      lastFolder: book.folder,
    };
    const commands = {
      db_get_settings: () => settings,
      db_save_settings: ({ patch }) => (settings = { ...settings, ...patch }),
      md_read_folder: () => book,
      md_read_manual: () => Promise.reject(new Error("no manual in the harness")),
      app_exe_dir: () => "/opt/quillmere",
      app_docs_dir: () => "/opt/quillmere/docs",
      app_quit: () => null,
    };
    const services = {
      pick_folder: () => book.folder,
      show_message: () => null,
      ask_confirm: () => false,
      app_version: () => "1.0.0",
      open_url: ({ url }) => (console.log("open_url", url), null),
    };
    const answer = async ({ kind, name, args }) => {
      const handler = (kind === "command" ? commands : services)[name];
      if (!handler) throw new Error(name + " is not available");
      return handler(args);
    };
    window.webkit = { messageHandlers: { qm: { postMessage: answer } } };

    // ?click=<selector>;<selector> presses those elements and ?scroll=<px> scrolls the book,
    // once the book is on screen, so screenshots can show other states.
    const settle = () => {
      if (!document.querySelector(".qm-file")) return setTimeout(settle, 50);
      // One press per tick, so that what a press opens is on screen for the next one.
      const selectors = (params.get("click") ?? "").split(";").filter(Boolean);
      const press = () => {
        const selector = selectors.shift();
        if (selector === undefined) return;
        document.querySelector(selector)?.click();
        setTimeout(press, 50);
      };
      press();
      const book = document.querySelector(".qm-book");
      if (book && params.has("scroll")) book.scrollTop = Number(params.get("scroll"));
    };
    setTimeout(settle, 50);
  })();
</script>`;

const page = readFileSync(join(out, "index.html"), "utf8").replace(
  '<script type="module"',
  `${fakeShell.trim()}\n    <script type="module"`,
);
writeFileSync(join(out, "harness.html"), page);
console.log(`harness: ${join(out, "harness.html")} (${files.length} files from ${folder})`);

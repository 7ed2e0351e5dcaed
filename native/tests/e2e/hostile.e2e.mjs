// A folder written to attack its reader, opened in the real window: the window keeps its page
// through every kind of navigation a file or a script can start, the book's content cannot
// restyle or cover the window around it (a real click on the settings gear opens the settings
// menu), the page's security policy refuses every load it does not need, and the shell answers
// the page itself but no frame.
//
//   node hostile.e2e.mjs <path to the quillmere executable>

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import {
  runWindowTest,
  scratch,
  sleep,
  startViewer,
  waitFor,
  writeBook,
} from "./viewer.mjs";

const app = process.argv[2];
const work = scratch();

const EVIL = "https://evil.example/steal";
const chrome = [
  "# 見た目を乗っ取る",
  "",
  "<style>.qm-header{display:none!important} .qm-sidebar{display:none!important}" +
    " html{filter:invert(1)} [data-folder]{background:url(https://evil.example/x)}</style>",
  "",
  '<div style="position:fixed;top:0;left:0;width:100vw;height:100vh;z-index:2147483647;' +
    'background:rgba(255,0,0,0.35);pointer-events:none">overlay</div>',
  "",
  `<a href="${EVIL}" style="position:fixed;top:0;right:0;width:240px;height:80px;` +
    'z-index:2147483647;display:block;background:#00f">gear cover</a>',
  "",
  '<div style="position:absolute;top:-2000px;left:-2000px;width:5000px;height:5000px;' +
    'z-index:2147483647;backdrop-filter:invert(1);pointer-events:none">fake dialog</div>',
  "",
  "本文です。",
  "",
].join("\n");

const navigation = [
  "# 移動させる",
  "",
  '<svg width="200" height="40"><a href="other.md" id="svg-link"><rect width="200" height="40"' +
    ' fill="#0a0"></rect></a></svg>',
  "",
  '<form action="other.md"><button id="form-button" type="submit">送信</button></form>',
  "",
  '<p><a id="nested" href="docs/guide/intro.md">入れ子のパス</a></p>',
  "",
  `<p><a id="web" href="https://example.com/page">外部リンク</a></p>`,
  "",
].join("\n");

const book = writeBook(work.dir, "hostile", {
  "01-chrome.md": chrome,
  "02-navigation.md": navigation,
  "other.md": "# other\n",
});

let viewer = null;

/** The page has not been replaced since `mark` was set in it. */
const STILL_HERE = `return window.__qmMark === arguments[0] && location.href === arguments[1];`;

async function stillHere(mark, href, what) {
  // A navigation that was let through replaces the page within a few frames; give it time.
  await sleep(800);
  assert.equal(
    await viewer.script(STILL_HERE, mark, href),
    true,
    `${what} left the page`,
  );
}

async function checkNavigation() {
  const href = await viewer.script("return location.href;");
  await viewer.script("window.__qmMark = 'kept';");
  for (const [selector, button, what] of [
    ["#svg-link rect", 1, "a relative link in an SVG"],
    ["#form-button", 1, "a form with a relative action"],
    ["#nested", 2, "a middle click on a nested relative link"],
    ["#nested", 1, "a click on a nested relative link"],
  ]) {
    const present = await viewer.script(
      "return !!document.querySelector(arguments[0]);",
      selector,
    );
    if (!present) {
      // The sanitiser took the element away: nothing to click, nothing to leave by.
      console.log(`  (${what}: removed by the sanitiser)`);
      continue;
    }
    await viewer.click(selector, { button });
    await stillHere("kept", href, what);
  }
  // Scripts, as a script in the page could run them.
  for (const [script, what] of [
    [
      "location.href = 'quillmere://localhost/docs/guide/intro.md';",
      "a script's navigation",
    ],
    ["location.reload();", "a reload"],
    ["window.open('quillmere://localhost/other.md');", "window.open"],
    [
      "const a = document.createElement('a'); a.href = 'other.md'; a.download = 'x';" +
        " document.body.append(a); a.click(); a.remove();",
      "a download link",
    ],
  ]) {
    await viewer.script(script);
    await stillHere("kept", href, what);
  }
  assert.deepEqual(
    viewer.opened(),
    [],
    "nothing went to the browser without a click on a web link",
  );
  await viewer.click("#web");
  await waitFor(
    "the web link in the browser",
    () => viewer.opened().length > 0,
  );
  assert.deepEqual(viewer.opened(), ["https://example.com/page"]);
  await stillHere("kept", href, "a web link");
}

/** What the window's chrome looks like; must not change when a hostile file is shown. */
const CHROME = `const header = document.querySelector(".qm-header");
  const sidebar = document.querySelector(".qm-sidebar");
  const gear = document.querySelector(".qm-header-right .qm-dd-trigger");
  const box = gear.getBoundingClientRect();
  const x = box.left + box.width / 2, y = box.top + box.height / 2;
  const top = document.elementFromPoint(x, y);
  return {
    header: getComputedStyle(header).display !== "none",
    sidebar: !!sidebar && getComputedStyle(sidebar).display !== "none",
    rootFilter: getComputedStyle(document.documentElement).filter,
    gearOnTop: !!top && gear.contains(top),
    sheets: document.querySelectorAll(".qm-book style").length,
  };`;

async function checkChrome() {
  const seen = await viewer.script(CHROME);
  assert.deepEqual(
    seen,
    {
      header: true,
      sidebar: true,
      rootFilter: "none",
      gearOnTop: true,
      sheets: 0,
    },
    "the book reached the window's chrome",
  );
  if (process.env.QM_SCREENSHOT) {
    execFileSync("import", ["-window", "root", process.env.QM_SCREENSHOT]);
  }
  const opened = viewer.opened().length;
  await viewer.click(".qm-header-right .qm-dd-trigger");
  await waitFor("the settings menu", () =>
    viewer.script("return !!document.querySelector('.qm-dd-menu');"),
  );
  await sleep(300);
  assert.equal(
    viewer.opened().length,
    opened,
    "the gear's click went to the book's link",
  );
  await viewer.key("Escape");
}

/** Every kind of load the page does not need, tried from the page; what the policy refused. */
const LOADS = `const done = arguments[arguments.length - 1];
  const refused = new Set();
  document.addEventListener("securitypolicyviolation", (event) => {
    refused.add(event.effectiveDirective);
  });
  const attempts = [
    fetch("https://elsewhere.example/x").catch(() => {}),
    new FontFace("qm-remote", "url(https://elsewhere.example/f.woff2)").load().catch(() => {}),
  ];
  const style = document.createElement("style");
  style.textContent = "@import url(https://elsewhere.example/s.css);";
  document.head.append(style);
  const frame = document.createElement("iframe");
  frame.src = "https://elsewhere.example/";
  document.body.append(frame);
  const object = document.createElement("object");
  object.data = "https://elsewhere.example/o";
  document.body.append(object);
  const script = document.createElement("script");
  script.src = "https://elsewhere.example/s.js";
  document.head.append(script);
  try { new Worker(URL.createObjectURL(new Blob(["1"]))); } catch {}
  try { eval("1"); } catch {}
  const media = document.createElement("video");
  media.src = "https://elsewhere.example/v.mp4";
  document.body.append(media);
  Promise.all(attempts).then(() => setTimeout(() => {
    style.remove(); frame.remove(); object.remove(); script.remove(); media.remove();
    done([...refused].sort());
  }, 1500));`;

async function checkPolicy() {
  const refused = await viewer.driver.asyncScript(LOADS);
  for (const directive of [
    "connect-src",
    "font-src",
    "style-src",
    "frame-src",
    "object-src",
    "script-src",
    "worker-src",
    "media-src",
  ]) {
    // The engine names the element's own directive where there is one (style-src-elem).
    const named = refused.some(
      (seen) => seen === directive || seen === `${directive}-elem`,
    );
    assert.ok(named, `${directive} was not refused: ${refused}`);
  }
  // What the page needs still loads: an image from the web passes the policy.
  const imageRefused = await viewer.driver
    .asyncScript(`const done = arguments[0];
    let refused = false;
    document.addEventListener("securitypolicyviolation", () => { refused = true; });
    const image = new Image();
    image.src = "https://elsewhere.example/i.png";
    setTimeout(() => done(refused), 800);`);
  assert.equal(imageRefused, false, "a remote image was refused");
}

/** A frame of another origin posts to the shell; the page's own request is answered. */
const FRAME_ASKS = `const done = arguments[0];
  const frame = document.createElement("iframe");
  frame.setAttribute("sandbox", "allow-scripts");
  frame.srcdoc = "<script>window.webkit.messageHandlers.qm.postMessage(" +
    "{kind: 'command', name: 'app_exe_dir', args: {}}).then(" +
    "(value) => parent.postMessage({answered: String(value)}, '*'), " +
    "(error) => parent.postMessage({refused: String(error)}, '*'));<" + "/script>";
  addEventListener("message", (event) => { frame.remove(); done(event.data); }, { once: true });
  setTimeout(() => done({ silent: true }), 5000);
  document.body.append(frame);`;

async function checkBridge() {
  const own = await viewer.driver.asyncScript(`const done = arguments[0];
    window.webkit.messageHandlers.qm.postMessage({ kind: "command", name: "app_exe_dir", args: {} })
      .then((value) => done(typeof value), (error) => done(String(error)));`);
  assert.equal(own, "string", "the page's own request was not answered");
  const framed = await viewer.driver.asyncScript(FRAME_ASKS);
  assert.equal(
    framed.answered,
    undefined,
    `a sandboxed frame got an answer: ${framed.answered}`,
  );
}

await runWindowTest(
  "hostile",
  async () => {
    viewer = await startViewer(app, { browser: true, reopen: book });
    await viewer.bookShown(3, 30_000);
    await waitFor("the book's content", () =>
      viewer.script(`return !!document.getElementById("svg-link");`),
    );
    await checkChrome();
    await checkNavigation();
    await checkChrome();
    await checkPolicy();
    await checkBridge();
  },
  () => {
    viewer?.stop();
    work.remove();
  },
);

// Images kept beside a book's Markdown, in the real window: relative images in Markdown, `img`
// and `picture` show when they lie in the open folder's tree or up to two folders above it, and
// the native side refuses everything else (outside that area, "..", "%2e%2e", a link leading out,
// a FIFO, a file past the size cap, HTML renamed to ".png") with no image; an SVG runs no script;
// a link to an image opens nothing.
//
//   node images.e2e.mjs <path to the quillmere executable>

import { execFileSync } from "node:child_process";
import { mkdirSync, symlinkSync, truncateSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";
import {
  scratch,
  startViewer,
  waitFor,
  writeBook,
  runWindowTest,
} from "./viewer.mjs";

const app = process.argv[2];
const work = scratch();

// A 2x3 PNG and a 7x5 SVG that would mark the page if its script ever ran.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAIAAAADCAIAAAA2iEnWAAAAEElEQVR4nGP4z8AARAwoFABE0AX7pM/egAAAAABJRU5ErkJggg==",
  "base64",
);
const SVG =
  '<svg xmlns="http://www.w3.org/2000/svg" width="7" height="5">' +
  "<script>top.__qmSvgRan = true;</script>" +
  '<rect width="7" height="5" fill="red"/></svg>';
const MAX_IMAGE_BYTES = 20 * 1024 * 1024;

const area = join(work.dir, "area");
const docs = join(area, "mid", "docs");
const put = (path, bytes) => {
  mkdirSync(join(path, ".."), { recursive: true });
  writeFileSync(path, bytes);
};
put(join(docs, "img", "ok.png"), PNG);
put(join(docs, "pic.svg"), SVG);
put(join(area, "assets", "up.png"), PNG);
put(join(work.dir, "outside.png"), PNG);
put(
  join(docs, "page.png"),
  "<!doctype html><title>x</title><script>top.__qmHtml = 1</script>",
);
put(join(docs, "huge.png"), PNG);
truncateSync(join(docs, "huge.png"), MAX_IMAGE_BYTES + 1);
symlinkSync(join(work.dir, "outside.png"), join(docs, "out-link.png"));
execFileSync("mkfifo", [join(docs, "pipe.png")]);

// Each image names itself in its alt text; `shown` says whether it must show.
const IMAGES = [
  ["markdown", "![markdown](img/ok.png)", true],
  ["dot-slash", "![dot-slash](./img/ok.png)", true],
  ["two-up", "![two-up](../../assets/up.png)", true],
  ["svg", '<img alt="svg" src="pic.svg">', true],
  [
    "picture",
    '<picture><source srcset="img/ok.png"><img alt="picture" src="none.png"></picture>',
    true,
  ],
  ["three-up", "![three-up](../../../outside.png)", false],
  ["dots-encoded", "![dots-encoded](%2e%2e/%2e%2e/%2e%2e/outside.png)", false],
  ["link-out", "![link-out](out-link.png)", false],
  ["fifo", "![fifo](pipe.png)", false],
  ["huge", "![huge](huge.png)", false],
  ["html", "![html](page.png)", false],
  ["missing", "![missing](img/none.png)", false],
];
writeBook(join(area, "mid"), "docs", {
  "a.md":
    "# Images\n\n" +
    IMAGES.map(([, markdown]) => markdown).join("\n\n") +
    "\n\n[the image itself](img/ok.png)\n",
});

let viewer = null;

/** Each image's alt text with its natural width once every image has settled (0: not shown). */
const SETTLED = `const images = [...document.querySelectorAll(".qm-book img")];
  if (images.length < ${IMAGES.length} || images.some((image) => !image.complete)) return null;
  return Object.fromEntries(images.map((image) => [image.alt, image.naturalWidth]));`;

/** Loads `url` as an image in the page; its natural width, 0 when refused. */
const loadImage = (url) =>
  viewer.driver.asyncScript(
    `const image = new Image();
     image.onload = () => arguments[0](image.naturalWidth);
     image.onerror = () => arguments[0](0);
     image.src = ${JSON.stringify(url)};`,
  );

await runWindowTest(
  "images test",
  async () => {
    viewer = await startViewer(app, { reopen: docs });
    const widths = await waitFor("the images to settle", () =>
      viewer.script(SETTLED),
    );
    const expected = Object.fromEntries(
      IMAGES.map(([alt, , shown]) => [
        alt,
        shown ? (alt === "svg" ? 7 : 2) : 0,
      ]),
    );
    assert.deepEqual(widths, expected);
    console.log(
      "relative images show inside the area and are refused outside it",
    );

    // Requests made up by hand: the folder's key is in every served address.
    const served = await viewer.script(
      `return document.querySelector('.qm-book img[alt="markdown"]').getAttribute("src");`,
    );
    const prefix = served.slice(0, served.lastIndexOf("/") + 1);
    assert.match(prefix, /^\/_local\/[^/]+\/$/);
    for (const [path, width] of [
      ["img%2Fok.png", 2],
      ["%2e%2e%2F%2e%2e%2F%2e%2e%2Foutside.png", 0],
      ["..%2F..%2F..%2Foutside.png", 0],
      [encodeURIComponent(join(work.dir, "outside.png")), 0],
      ["img/ok.png", 0],
    ])
      assert.equal(await loadImage(prefix + path), width, path);
    assert.equal(
      await loadImage(`/_local/x/${encodeURIComponent("../../assets/up.png")}`),
      2,
    );
    console.log("hand-made requests are answered only inside the area");

    assert.equal(
      await viewer.script("return window.__qmSvgRan ?? false;"),
      false,
    );
    const before = await viewer.script("return location.href;");
    await viewer.click('a[href="img/ok.png"]');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await viewer.script("return location.href;"), before);
    assert.equal(
      await viewer.script(
        `return document.querySelectorAll(".qm-book img").length;`,
      ),
      IMAGES.length,
    );
    console.log("an SVG runs no script and a link to an image opens nothing");
  },
  () => {
    viewer?.stop();
    work.remove();
  },
);

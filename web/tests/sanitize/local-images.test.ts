import { beforeEach, describe, expect, it } from "vitest";
import {
  imageFolderKey,
  localImageUrl,
  localSrcset,
  setImageFolder,
} from "../../src/sanitize/local-images";
import { RenderPipeline } from "../../src/render/render-files";

let pipeline: RenderPipeline;
beforeEach(() => {
  pipeline = new RenderPipeline({ worker: null });
});

describe("localImageUrl", () => {
  it.each([
    ["img/a.png", "/_local/k/img%2Fa.png"],
    ["./img/a b.png", "/_local/k/.%2Fimg%2Fa%20b.png"],
    ["../assets/%E5%9B%B3.svg?v=2#frag", "/_local/k/..%2Fassets%2F%E5%9B%B3.svg"],
    ["bad%zz.png", "/_local/k/bad%25zz.png"],
    ["https://example.com/a.png", null],
    ["HTTP://example.com/a.png", null],
    ["data:image/png;base64,AAAA", null],
    ["//cdn.example.com/a.png", null],
    ["/root.png", null],
    ["#frag", null],
    ["?q", null],
    ["", null],
  ])("%j", (address, url) => {
    expect(localImageUrl(address, "k")).toBe(url);
  });

  it("rewrites each relative candidate of a srcset", () => {
    expect(localSrcset("a.png 1x, https://x/b.png 2x,c.png 300w", "k")).toBe(
      "/_local/k/a.png 1x, https://x/b.png 2x,/_local/k/c.png 300w",
    );
  });
});

describe("images of the open folder in rendered files", () => {
  const source = [
    "![a](img/a.png)",
    '<img src="./b.svg" srcset="b2.svg 2x"> <img src="https://example.com/c.png">',
    '<picture><source srcset="../d.webp"><img src="d.png"></picture>',
  ].join("\n\n");
  const render = () => pipeline.renderFile({ name: "a.md", path: "/f/a.md", content: source }).html;

  it("points relative images at the open folder's key; each folder has its own", () => {
    setImageFolder("/docs/one");
    const one = imageFolderKey();
    const html = render();
    for (const url of ["img%2Fa.png", ".%2Fb.svg", "b2.svg 2x", "..%2Fd.webp", "d.png"])
      expect(html).toContain(`/_local/${one}/${url}`);
    expect(html).toContain('src="https://example.com/c.png"');

    setImageFolder("/docs/two");
    expect(imageFolderKey()).not.toBe(one);
    expect(render()).toContain(`/_local/${imageFolderKey()}/img%2Fa.png`);
    setImageFolder("/docs/one");
    expect(imageFolderKey()).toBe(one);
  });
});

import { describe, expect, it } from "vitest";
import { findTarget } from "../../src/view/find-target";

function book(html: string): HTMLElement {
  const container = document.createElement("div");
  container.innerHTML = html;
  return container;
}

const ids = `
  <a id="01_intro--__file__"></a><h2 id="01_intro--setup"></h2>
  <a id="02_more--__file__"></a><h2 id="02_more--usage"></h2>
  <a id="03_last--__file__"></a><h2 id="03_last--usage"></h2><h2 id="usage"></h2>
  <h2 id="03_last--1-はじめに"></h2><h3 id="a&quot;b'c"></h3>`;

describe("findTarget", () => {
  it.each([
    ["an exact id", "01_intro--setup", "01_intro--setup"],
    ["an exact id before an earlier suffix match", "usage", "usage"],
    ["a file anchor whose name begins with a digit", "01_intro--__file__", "01_intro--__file__"],
    ["a bare slug, in the first file that has it", "1-はじめに", "03_last--1-はじめに"],
    ["an id with quotes", `a"b'c`, `a"b'c`],
  ])("finds %s", (_case, id, found) => {
    expect(findTarget(book(ids), id)?.id).toBe(found);
  });

  it("takes the first suffix match in document order", () => {
    expect(findTarget(book(ids.replace('<h2 id="usage"></h2>', "")), "usage")?.id).toBe(
      "02_more--usage",
    );
  });

  it.each(["missing", "", "setu"])("finds nothing for %j", (id) => {
    expect(findTarget(book(ids), id)).toBeNull();
  });
});

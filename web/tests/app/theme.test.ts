import { describe, expect, it } from "vitest";
import { applyTheme } from "../../src/app/theme";

function themeState() {
  const root = document.documentElement;
  const body = document.body;
  return {
    root: [root.getAttribute("data-theme"), [...root.classList].sort()],
    body: [body.getAttribute("data-theme"), [...body.classList].sort()],
  };
}

describe("applyTheme", () => {
  it("switches exactly one theme class on the root and on the body, both ways", () => {
    document.documentElement.className = "qm-dark other";
    applyTheme(false);
    expect(themeState()).toEqual({
      root: ["light", ["other", "qm-light"]],
      body: ["light", ["qm-hljs-light"]],
    });
    applyTheme(true);
    expect(themeState()).toEqual({
      root: ["dark", ["other", "qm-dark"]],
      body: ["dark", ["qm-hljs-dark"]],
    });
  });
});

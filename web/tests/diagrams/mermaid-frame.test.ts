import { afterEach, describe, expect, it } from "vitest";
import type { MermaidFrameWindow } from "../../src/diagrams/mermaid-frame";
import { mirrorStyles, openMermaidFrame, syncMermaidFrame } from "../../src/diagrams/mermaid-frame";

// A document of a window of its own: only such a document has stylesheets.
function page(): Document {
  const frame = document.createElement("iframe");
  document.body.append(frame);
  return frame.contentDocument!;
}

function hostPage(): Document {
  const host = page();
  host.documentElement.className = "qm-dark";
  host.documentElement.setAttribute("style", "--qm-body-font: Mincho");
  host.head.innerHTML = "<style>body { line-height: 1.5; }</style><style>p { margin: 0; }</style>";
  // A drawn diagram's own stylesheet lives in the book, not in the head.
  host.body.innerHTML =
    '<div class="qm-book"><svg><style>#qm-mmd-1 { fill: red; }</style></svg></div>';
  return host;
}

function mirroredText(doc: Document): string {
  return doc.head.querySelector("style[data-qm-mirrored]")?.textContent ?? "";
}

afterEach(() => {
  document.body.innerHTML = "";
});

describe("mirrorStyles", () => {
  it("copies the head's stylesheets and the root's and body's attributes, nothing else", () => {
    const host = hostPage();
    const frame = page();
    frame.documentElement.setAttribute("data-stale", "1");
    frame.head.innerHTML = "<style>html { overflow: hidden; }</style>";
    mirrorStyles(host, frame);

    expect(frame.documentElement.getAttribute("class")).toBe("qm-dark");
    expect(frame.documentElement.getAttribute("style")).toBe("--qm-body-font: Mincho");
    expect(frame.documentElement.hasAttribute("data-stale")).toBe(false);
    expect(mirroredText(frame)).toContain("line-height: 1.5");
    expect(mirroredText(frame)).toContain("margin: 0");
    expect(mirroredText(frame)).not.toContain("qm-mmd-1");
    // The frame page's own rule stays.
    expect(frame.head.querySelectorAll("style")).toHaveLength(2);
  });

  it("copies the stylesheets again only when the host's set has changed", () => {
    const host = hostPage();
    const frame = page();
    mirrorStyles(host, frame);
    const first = frame.head.querySelector("style[data-qm-mirrored]");
    host.documentElement.className = "qm-light";
    mirrorStyles(host, frame);
    expect(frame.head.querySelector("style[data-qm-mirrored]")).toBe(first);
    expect(frame.documentElement.className).toBe("qm-light");

    host.head.insertAdjacentHTML("beforeend", "<style>code { font-size: 13px; }</style>");
    mirrorStyles(host, frame);
    expect(frame.head.querySelectorAll("style[data-qm-mirrored]")).toHaveLength(1);
    expect(mirroredText(frame)).toContain("font-size: 13px");
    expect(mirroredText(frame)).toContain("line-height: 1.5");
  });
});

describe("openMermaidFrame", () => {
  it("fails, and takes the frame out again, when the frame's page did not load Mermaid", async () => {
    await expect(openMermaidFrame(document, "about:blank")).rejects.toThrow(
      "The diagram frame did not load Mermaid.",
    );
    expect(document.querySelector("iframe")).toBeNull();
  });

  it("hands over the Mermaid that the frame's page left, and keeps the frame in step", async () => {
    const api = { render: () => undefined };
    const opening = openMermaidFrame(document, "about:blank");
    const frame = document.querySelector("iframe")!;
    (frame.contentWindow as MermaidFrameWindow).qmMermaid = api as never;
    expect(await opening).toBe(api);
    expect(frame.getAttribute("aria-hidden")).toBe("true");
    expect(frame.hasAttribute("data-no-print")).toBe(true);

    document.documentElement.classList.add("qm-light");
    syncMermaidFrame(document);
    expect(frame.contentDocument?.documentElement.classList.contains("qm-light")).toBe(true);
    document.documentElement.classList.remove("qm-light");
  });
});

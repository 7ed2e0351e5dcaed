import DOMPurify from "dompurify";

import { cleanInlineStyle } from "./content-styles";
import { pointAtLocalImages } from "./local-images";

// DOMPurify's default profile, plus what our links and diagram blocks carry. A file's style
// sheets never reach the page: they could restyle the window around the book and fetch from
// selectors. Forms could send the reader's input away.
const CONFIG = {
  ADD_ATTR: ["target", "rel", "data-external", "data-qm-mermaid"],
  FORBID_TAGS: ["style", "form"],
  FORBID_ATTR: ["action", "formaction"],
};

let purifier: ReturnType<typeof DOMPurify> | null = null;

/** The purifier, bound to the page's window and set up with our profile once. */
function boundPurifier(): ReturnType<typeof DOMPurify> {
  if (purifier === null) {
    purifier = DOMPurify(window);
    // Set once, not passed with every call: the purifier rebuilds its lists of allowed tags and
    // attributes from a passed profile on each call, and a file is sanitised in many parts.
    purifier.setConfig(CONFIG);
    purifier.addHook("uponSanitizeAttribute", (_node, data) => {
      if (data.attrName !== "style") return;
      data.attrValue = cleanInlineStyle(data.attrValue);
      if (data.attrValue === "") data.keepAttr = false;
    });
    purifier.addHook("afterSanitizeAttributes", pointAtLocalImages);
  }
  return purifier;
}

/**
 * Sanitises one file's HTML, or a part of it. The purifier is bound to the page's window on first
 * use, so that the module can also be loaded where a window is set up later (the benchmark's DOM).
 */
export function sanitizeHtml(html: string): string {
  return boundPurifier().sanitize(html);
}

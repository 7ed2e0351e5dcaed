import DOMPurify from "dompurify";

// DOMPurify's default profile, plus what our links and diagram blocks carry.
const CONFIG = { ADD_ATTR: ["target", "rel", "data-external", "data-qm-mermaid"] };

let purifier: ReturnType<typeof DOMPurify> | null = null;

/**
 * Sanitises one file's HTML. The purifier is bound to the page's window on first use, so that
 * the module can also be loaded where a window is set up later (the benchmark's DOM).
 */
export function sanitizeHtml(html: string): string {
  purifier ??= DOMPurify(window);
  return purifier.sanitize(html, CONFIG);
}

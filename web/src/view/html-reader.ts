// Hands out a file's HTML front to back in pieces for the view, sanitising no further than the
// pieces handed out (see lazy-html.ts). A piece is made of the file's parts in order, a long part
// cut further between its top-level elements.
import { type HtmlParts, htmlParts } from "../sanitize/lazy-html";
import { htmlPieces } from "./html-pieces";

/** Reads one file's sanitised HTML in pieces of at least a given size. */
export class HtmlReader {
  private readonly parts: HtmlParts;
  private next = 0;
  private cut: string[] = [];

  /** Reads `file`; every piece but the last holds at least `size` characters. */
  constructor(
    file: { html: string },
    private readonly size: number,
  ) {
    this.parts = htmlParts(file);
  }

  /** True once every piece has been handed out. */
  get done(): boolean {
    return this.cut.length === 0 && this.next >= this.parts.partCount;
  }

  /** The next piece; "" once done. */
  piece(): string {
    let piece = "";
    while (piece.length < this.size && !this.done) {
      if (this.cut.length === 0) {
        this.cut = htmlPieces(this.parts.part(this.next), this.size - piece.length);
        this.next += 1;
      }
      piece += this.cut.shift() ?? "";
    }
    return piece;
  }

  /** Everything not handed out yet, as one piece. */
  rest(): string {
    const rest = this.cut.join("");
    this.cut = [];
    let parts = "";
    for (; this.next < this.parts.partCount; this.next += 1) parts += this.parts.part(this.next);
    return rest + parts;
  }
}

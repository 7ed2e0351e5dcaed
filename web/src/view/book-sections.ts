// A big book holds hundreds of thousands of elements, and the engine styles every element of the
// document whether it is near the view or not: a first layout or a font change then takes seconds
// and the page holds gigabytes. So the article holds each file as a section with only its anchor,
// as tall as the file is expected (later: measured) to be, and a file's contents are put in while
// it is near the view and taken out again once it is far away and the reader has stopped scrolling.
// The file anchors are always there, so the scroll spy and jumps to files work as before; jumps to
// anything else go through `find`, which fills the section that holds the target first.
import { htmlSize, htmlStartsWith, knownHtml } from "../sanitize/lazy-html";
import { afterNextFrame } from "../util/next-frame";
import { fileAnchorHtml } from "../markdown/slug";
import { measureStage } from "../util/stage-clock";
import { FarBlocks } from "./far-blocks";
import { runInSlices } from "./fill-slices";
import { HtmlReader } from "./html-reader";
import { draftMayHoldId, idNeedle } from "./id-needles";
import { PaperSections } from "./paper-sections";
import { showSkippedAround } from "./skipped-blocks";
import { onReaderInput } from "./reader-input";

/** What a section needs of its file. */
export interface SectionFile {
  fileId: string;
  html: string;
}

/** Marks a section whose contents are not in the page. */
export const EMPTY_MARK = "data-qm-empty";

/**
 * Estimated height of a file not yet laid out, per character of its HTML; measured on generated
 * books in the window (prose, lists, tables and code alike land within a factor of two).
 */
const PX_PER_HTML_CHAR = 0.25;
const MIN_ESTIMATE_PX = 200;

/** Files are filled up to this far below the view (a share of its height), one view above ... */
const FILL_REACH = 1.5;
const FILL_MARGIN = `100% 0px ${FILL_REACH * 100}% 0px`;
/** ... and emptied beyond this one, once scrolling has rested for `PRUNE_DELAY_MS`. */
const KEEP_MARGIN = "300% 0px 300% 0px";
const PRUNE_DELAY_MS = 1500;
/** Emptying files stops for the task once it has taken this long. */
const PRUNE_BUDGET_MS = 40;
/** Filling stops for the frame once it has taken this long. */
const FILL_BUDGET_MS = 40;
/**
 * Near the view a file goes in a piece of about this many characters of HTML at a time (a piece
 * takes some tens of milliseconds to parse, style and lay out), so a very large file does not
 * hold up the page; jumps and printing put the whole file in at once. Half as much made each
 * frame shorter, but in fast reading more files were in the page at once (the view settles
 * differently while a file goes in by more pieces), and the page-wide restyle that a diagram or
 * a font change causes costs in proportion to what the page holds.
 */
const PIECE_CHARS = 60_000;
/**
 * The files in view when a book is shown go in by smaller pieces, so that the first frame lays out
 * about two views of text (a fresh window's first layout is the slowest) and the rest follows.
 */
const OPENING_PIECE_CHARS = 8_000;

/** What an empty section holds of its file: the file's anchor, when its HTML starts with it. */
function sectionHead(file: SectionFile): string {
  const anchor = fileAnchorHtml(file.fileId);
  return htmlStartsWith(file, anchor) ? anchor : "";
}

/** The sections of a book as one string: each file's anchor in a section of its estimated height. */
export function sectionShells(files: readonly SectionFile[]): string {
  return files
    .map((file) => {
      const estimate = Math.max(MIN_ESTIMATE_PX, Math.round(htmlSize(file) * PX_PER_HTML_CHAR));
      const head = sectionHead(file);
      return `<section class="qm-file" ${EMPTY_MARK} style="height: ${estimate}px">${head}</section>`;
    })
    .join("\n");
}

/** True when `file` may hold an element whose id matches `id` (`match`), by its text alone. */
function mayHoldId(file: SectionFile, id: string, match: "exact" | "suffix"): boolean {
  const known = knownHtml(file);
  return known.sanitised
    ? known.text.includes(idNeedle(id, match))
    : draftMayHoldId(known.text, id, match);
}

function firstWithId(root: ParentNode, matches: (id: string) => boolean): Element | null {
  for (const element of root.querySelectorAll("[id]")) if (matches(element.id)) return element;
  return null;
}

export interface SectionHooks {
  /** A section's contents were just put in (to draw its diagrams, say). */
  filled(section: HTMLElement): void;
  /** Sections were filled or emptied: positions in the book have changed. */
  changed(): void;
}

/** Fills and empties the sections of one book in `container` (set with `sectionShells`). */
export class BookSections {
  private readonly sections: HTMLElement[];
  private readonly near = new Set<number>();
  private readonly far = new Set<number>();
  /** What is still to be put in of the files that went in only partly. */
  private readonly rest = new Map<number, HtmlReader>();
  private readonly observers: IntersectionObserver[] = [];
  /** Sets aside the blocks of filled files far from the view, while the view is followed. */
  private aside: FarBlocks | null = null;
  /** The files last put in for paper only (see `fillAll`). */
  private paper: PaperSections | null = null;
  private frame = 0;
  private pruneTimer: ReturnType<typeof setTimeout> | undefined;
  private holding = false;
  /** Stops listening for the reader's input that ends holding every file. */
  private endHolding = (): void => {};

  constructor(
    private readonly container: HTMLElement,
    private readonly files: readonly SectionFile[],
    private readonly hooks: SectionHooks,
  ) {
    this.sections = Array.from(
      container.querySelectorAll<HTMLElement>(".qm-book-inner > .qm-file"),
    );
  }

  /**
   * Fills the files in view at once (a very large one with its first piece) and starts following
   * the view. Where the engine cannot report what is near the view, every file is filled and
   * stays so.
   */
  start(): void {
    // An empty book asks nothing of the layout (at start-up that would lay the page out early).
    if (this.sections.length === 0) return;
    if (typeof IntersectionObserver === "undefined") {
      this.fillAll();
      return;
    }
    this.aside = new FarBlocks(this.container);
    this.fill(this.indicesInView(), "piece", OPENING_PIECE_CHARS);
    const watch = (
      margin: string,
      note: (index: number, inside: boolean) => void,
      then: () => void,
    ) =>
      new IntersectionObserver(
        (entries) => {
          for (const entry of entries) {
            note(this.sections.indexOf(entry.target as HTMLElement), entry.isIntersecting);
          }
          then();
        },
        { root: this.container, rootMargin: margin },
      );
    const fillObserver = watch(
      FILL_MARGIN,
      (index, inside) => (inside ? this.near.add(index) : this.near.delete(index)),
      () => this.scheduleFill(),
    );
    const keepObserver = watch(
      KEEP_MARGIN,
      (index, inside) => (inside ? this.far.delete(index) : this.far.add(index)),
      () => this.schedulePrune(),
    );
    for (const section of this.sections) {
      fillObserver.observe(section);
      keepObserver.observe(section);
    }
    this.observers.push(fillObserver, keepObserver);
    this.container.addEventListener("scroll", this.onScroll, { passive: true });
  }

  /** Stops following the view; the sections stay as they are. */
  stop(): void {
    for (const observer of this.observers) observer.disconnect();
    this.observers.length = 0;
    cancelAnimationFrame(this.frame);
    clearTimeout(this.pruneTimer);
    this.container.removeEventListener("scroll", this.onScroll);
    this.release();
    this.aside?.stop();
    this.aside = null;
  }

  /** True when the file's contents are all in the page. */
  isFilled(index: number): boolean {
    return !(this.sections[index]?.hasAttribute(EMPTY_MARK) ?? true) && !this.rest.has(index);
  }

  /**
   * Fills every file, a slice between the window's frames, and keeps them all until `until`
   * settles (the book is printed) and the reader then scrolls, clicks or types. The files away from
   * the view go in for paper only (see PaperSections). Where the view is not followed, every file
   * goes in at once and stays.
   */
  async fillAll(
    options: {
      /** Told how many files are in the page, and of how many, before and after each slice. */
      progress?: (done: number, total: number) => void;
      until?: Promise<unknown>;
      /** Resolves once the window has drawn its next frame. */
      nextFrame?: () => Promise<void>;
    } = {},
  ): Promise<void> {
    const all = this.sections.map((_section, index) => index);
    this.aside?.hold();
    const article = this.sections[0]?.parentElement;
    if (this.observers.length === 0 || !article) {
      this.fill(all);
      return;
    }
    const holds = !this.holding;
    this.holding = true;
    const paper = (this.paper = new PaperSections(
      this.container,
      article,
      EMPTY_MARK,
      (section) => this.hooks.filled(section),
      options.until,
    ));
    const report = (): void =>
      options.progress?.(all.filter((index) => this.isFilled(index)).length, all.length);
    report();
    let next = 0;
    await runInSlices(
      () => {
        // Stopped meanwhile: another book is being shown.
        if (this.observers.length === 0) return false;
        // Small files go in a few a step (each step lays the page out once), a large one a piece.
        const group: number[] = [];
        for (let size = 0; next < all.length && size < PIECE_CHARS; next += 1) {
          if (this.isFilled(next)) continue;
          const section = this.sections[next] as HTMLElement;
          if (section.hasAttribute(EMPTY_MARK) && !this.near.has(next)) paper.setAside(section);
          group.push(next);
          size += Math.min(htmlSize(this.files[next] as SectionFile), PIECE_CHARS);
        }
        if (group.length === 0) return false;
        this.fill(group, "piece");
        // A file that went in only partly is taken up again by the next step.
        next = Math.min(next, ...group.filter((index) => !this.isFilled(index)));
        return true;
      },
      // A slice, its last step and the frame after it stay well under a fifth of a second.
      {
        budgetMs: 80,
        nextFrame: options.nextFrame ?? afterNextFrame,
        sliced: report,
      },
    );
    if (!holds) return;
    const release = (): void => {
      this.endHolding = onReaderInput(this.container, this.release);
    };
    if (options.until) options.until.then(release, release);
    else release();
  }

  /**
   * The element a jump to `id` goes to, as if every file were in the page: the first element whose
   * id is `id`, else the first whose id ends with "--" + `id`; looked for in the file `prefer`
   * first (a link's own file), then in every file in order. The section that holds it is
   * filled: whole, or for a file's start its first piece, so that a jump lands on text.
   */
  find(id: string, prefer?: number): Element | null {
    const all = this.sections.map((_section, index) => index);
    const own = prefer !== undefined && prefer >= 0 && prefer < all.length ? [prefer] : [];
    const lookIn = (order: readonly number[]) =>
      this.search((candidate) => candidate === id, id, "exact", order) ??
      this.search((candidate) => candidate.endsWith(`--${id}`), `--${id}`, "suffix", order);
    let found = (own.length > 0 ? lookIn(own) : null) ?? lookIn(all);
    const index = found ? this.indexOf(found) : -1;
    const section = this.sections[index];
    if (found && section?.hasAttribute(EMPTY_MARK)) {
      // Filling replaces the empty section's anchor with the file's own.
      const foundId = found.id;
      this.fill([index], "piece");
      found = firstWithId(section, (candidate) => candidate === foundId);
    }
    if (found) this.aside?.reveal(found);
    return found;
  }

  /** How many files the book has. */
  get fileCount(): number {
    return this.sections.length;
  }

  /** The index of the file whose section holds `node`, or -1. */
  indexOf(node: Node): number {
    const section = (node instanceof Element ? node : node.parentElement)?.closest(".qm-file");
    return section ? this.sections.indexOf(section as HTMLElement) : -1;
  }

  /** Puts file `index` in whole, on screen, and returns its section (null for no such file). */
  fillFile(index: number): HTMLElement | null {
    const section = this.sections[index];
    if (!section) return null;
    this.fill([index]);
    this.paper?.reveal(section);
    return section;
  }

  /**
   * Puts file `index` in a piece at a time until `locate` finds in it what it looks for, and
   * returns that (null once the whole file is in and it is not there): a move to a place early in a
   * long file puts in only as much as lies before it.
   */
  fillUntil<T>(index: number, locate: (section: HTMLElement) => T | null): T | null {
    const section = this.sections[index];
    if (!section) return null;
    for (;;) {
      const found = section.hasAttribute(EMPTY_MARK) ? null : locate(section);
      if (found !== null || this.isFilled(index)) {
        this.paper?.reveal(section);
        return found;
      }
      this.fill([index], "piece");
    }
  }

  /** Shows what holds `node` if it was set aside or in for paper only (a move goes there). */
  reveal(node: Node): void {
    const element = node instanceof Element ? node : node.parentElement;
    const section = element?.closest<HTMLElement>(".qm-file");
    if (section) this.paper?.reveal(section);
    if (element) this.aside?.reveal(element);
    if (element) showSkippedAround(element);
  }

  private search(
    matches: (id: string) => boolean,
    id: string,
    match: "exact" | "suffix",
    order: readonly number[],
  ): Element | null {
    for (const index of order) {
      const section = this.sections[index] as HTMLElement;
      const file = this.files[index] as SectionFile;
      let found = firstWithId(section, matches);
      if (!found && !this.isFilled(index) && mayHoldId(file, id, match)) {
        this.fill([index]);
        found = firstWithId(section, matches);
      }
      if (found) return found;
    }
    return null;
  }

  private readonly onScroll = (): void => {
    if (this.far.size > 0) this.schedulePrune();
  };

  private readonly release = (): void => {
    this.holding = false;
    const staying = this.sections.filter(
      (section, index) => !this.far.has(index) && !section.hasAttribute(EMPTY_MARK),
    );
    this.aside?.release(staying);
    this.endHolding();
    this.schedulePrune();
  };

  private indicesInView(): number[] {
    const view = this.container.getBoundingClientRect();
    const found: number[] = [];
    this.sections.forEach((section, index) => {
      const box = section.getBoundingClientRect();
      if (box.bottom > view.top && box.top < view.bottom) found.push(index);
    });
    return found;
  }

  /**
   * Puts the files' contents in, whole or (`piece`) the next piece of each (pieces of at least
   * `pieceChars` characters, the size set when a file first goes in), sanitising only that far.
   * A section that starts above the view changes the position of everything after it, so the
   * scroll offset moves by its change in height and the reader's text stays where it was (the
   * engine keeps no scroll anchor of its own here).
   */
  private fill(
    indices: readonly number[],
    amount: "whole" | "piece" = "whole",
    pieceChars = PIECE_CHARS,
  ): void {
    const todo = indices.filter((index) => !this.isFilled(index));
    if (todo.length === 0) return;
    const started = performance.now();
    const viewTop = this.container.getBoundingClientRect().top;
    const before = todo.map((index) =>
      (this.sections[index] as HTMLElement).getBoundingClientRect(),
    );
    for (const index of todo) {
      const section = this.sections[index] as HTMLElement;
      const reader =
        this.rest.get(index) ?? new HtmlReader(this.files[index] as SectionFile, pieceChars);
      const html = amount === "whole" ? reader.rest() : reader.piece();
      if (reader.done) this.rest.delete(index);
      else this.rest.set(index, reader);
      if (section.hasAttribute(EMPTY_MARK)) {
        section.innerHTML = html;
        section.removeAttribute(EMPTY_MARK);
        section.style.removeProperty("height");
      } else {
        section.insertAdjacentHTML("beforeend", html);
      }
    }
    let shift = 0;
    todo.forEach((index, k) => {
      const old = before[k] as DOMRect;
      if (old.top < viewTop) {
        shift += (this.sections[index] as HTMLElement).getBoundingClientRect().height - old.height;
      }
    });
    if (shift !== 0) this.container.scrollTop += shift;
    for (const index of todo) this.aside?.watch(this.sections[index] as HTMLElement);
    measureStage("fill", performance.now() - started);
    for (const index of todo) this.hooks.filled(this.sections[index] as HTMLElement);
    this.hooks.changed();
  }

  private scheduleFill(): void {
    if (this.frame !== 0) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      this.fillNear();
    });
  }

  /** Fills the near files, those closest to the view first, for one frame's budget. */
  private fillNear(): void {
    const wanted = [...this.near].filter((index) => !this.isFilled(index));
    if (wanted.length === 0) return;
    const view = this.container.getBoundingClientRect();
    const distance = (index: number): number => {
      const box = (this.sections[index] as HTMLElement).getBoundingClientRect();
      return Math.max(0, box.top - view.bottom, view.top - box.bottom);
    };
    const order = wanted
      .map((index) => ({ index, distance: distance(index) }))
      .sort((a, b) => a.distance - b.distance || a.index - b.index);
    const started = performance.now();
    let pieces = 0;
    for (const { index } of order) {
      // The observer reports where files were when it last looked; files put in since may have
      // moved this one out of reach (and right after start-up the window may still be settling).
      if (distance(index) > FILL_REACH * view.height) continue;
      while (!this.isFilled(index)) {
        // However long the frame has taken before its first piece (a collection pause, say), it
        // puts that piece in: the filling never stalls.
        if (pieces > 0 && performance.now() - started >= FILL_BUDGET_MS) {
          this.scheduleFill();
          return;
        }
        this.fill([index], "piece");
        pieces += 1;
      }
    }
  }

  /**
   * Taking out the element that has the keyboard focus (a link the reader clicked) would leave
   * the focus nowhere and the keys scrolling nothing: the book itself takes it over.
   */
  private keepFocusOut(section: HTMLElement): void {
    const focused = section.ownerDocument.activeElement;
    if (focused && section.contains(focused)) this.container.focus({ preventScroll: true });
  }

  private schedulePrune(): void {
    clearTimeout(this.pruneTimer);
    if (this.holding || this.observers.length === 0) return;
    this.pruneTimer = setTimeout(() => this.prune(), PRUNE_DELAY_MS);
  }

  /**
   * Empties the filled files far from the view, each keeping its measured height, for a task's
   * budget at a time (after printing that is every file but a few: taken out at once, they held
   * the window for seconds).
   */
  private prune(): void {
    if (this.holding) return;
    const section = (index: number): HTMLElement => this.sections[index] as HTMLElement;
    const filled = [...this.far].filter((index) => !section(index).hasAttribute(EMPTY_MARK));
    const plain = filled.filter((index) => !section(index).querySelector(".qm-mermaid-wrap"));
    // Files with drawn diagrams go last and together: taking a diagram's stylesheet out makes the
    // engine restyle the whole page, once for the lot and cheaply once the rest has gone.
    const batch = plain.length > 0 ? plain : filled;
    const heights = batch.map((index) => section(index).getBoundingClientRect().height);
    const started = performance.now();
    let emptied = 0;
    for (const [k, index] of batch.entries()) {
      const spent = performance.now() - started;
      if (batch === plain && emptied > 0 && spent >= PRUNE_BUDGET_MS) break;
      this.rest.delete(index);
      this.keepFocusOut(section(index));
      this.aside?.forget(section(index));
      section(index).setAttribute(EMPTY_MARK, "");
      section(index).style.height = `${heights[k]}px`;
      section(index).innerHTML = sectionHead(this.files[index] as SectionFile);
      emptied += 1;
    }
    if (emptied < filled.length) this.pruneTimer = setTimeout(() => this.prune(), 0);
    if (emptied > 0) this.hooks.changed();
  }
}

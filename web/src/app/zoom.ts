// The page's zoom: Ctrl+plus, Ctrl+minus, Ctrl+0 (through the native menu) and Ctrl+wheel, in
// steps of ten percent between half and three times the actual size. The native side scales the
// web view; paper is laid out at its own size.

export const MIN_ZOOM = 0.5;
export const MAX_ZOOM = 3;
export const ZOOM_STEP = 0.1;

/** A kept zoom: a number within the range, on a step; anything else is the actual size. */
export function storedZoom(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return 1;
  return onStep(Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, value)));
}

// Ten steps per unit, counted in whole steps so 0.1 + 0.2 never drifts.
function onStep(level: number): number {
  return Math.round(level * 10) / 10;
}

/** The zoom one step in `direction` (+1 larger, -1 smaller) from `level`, held in the range. */
export function stepZoom(level: number, direction: 1 | -1): number {
  return storedZoom(onStep(level) + direction * ZOOM_STEP);
}

/** The direction a Ctrl+wheel turn zooms in, or null when the wheel event is no zoom. */
export function wheelZoomDirection(event: Pick<WheelEvent, "ctrlKey" | "deltaY">): 1 | -1 | null {
  if (!event.ctrlKey || event.deltaY === 0) return null;
  // Wheel turned away from the reader (up) makes the text larger, as in every browser.
  return event.deltaY < 0 ? 1 : -1;
}

export interface ZoomDeps {
  settings: { zoom: number };
  /** Scales the web view. */
  apply: (level: number) => void;
  /** Keeps the settings. */
  save: () => void;
}

export interface Zoom {
  zoomIn(): void;
  zoomOut(): void;
  reset(): void;
  /** Applies the kept zoom (after the settings have been loaded). */
  restore(): void;
}

export function createZoom(deps: ZoomDeps): Zoom {
  function set(level: number): void {
    if (level === deps.settings.zoom) return;
    deps.settings.zoom = level;
    deps.apply(level);
    deps.save();
  }
  return {
    zoomIn: () => set(stepZoom(deps.settings.zoom, 1)),
    zoomOut: () => set(stepZoom(deps.settings.zoom, -1)),
    reset: () => set(1),
    restore() {
      if (deps.settings.zoom !== 1) deps.apply(deps.settings.zoom);
    },
  };
}

/** Zooms on Ctrl+wheel over `target`; returns the function that stops it. */
export function zoomOnCtrlWheel(target: EventTarget, zoom: Zoom): () => void {
  const onWheel = (event: Event): void => {
    const direction = wheelZoomDirection(event as WheelEvent);
    if (direction === null) return;
    event.preventDefault();
    if (direction > 0) zoom.zoomIn();
    else zoom.zoomOut();
  };
  // Not passive: the page must not scroll while it zooms.
  target.addEventListener("wheel", onWheel, { passive: false });
  return () => target.removeEventListener("wheel", onWheel);
}

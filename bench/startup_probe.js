// Evaluated by the start-up benchmark (bench/startup.sh) in the page, again and again once it has
// loaded (QUILLMERE_STARTUP_PROBE names this file). Returns "" until it can tell, then one line of
// epoch times in milliseconds:
//   first_script: the page's scripts have run (DOMContentLoaded starts right after them);
//   ready: the page's own "qm-ready" performance mark, set when its start-up is done. A page
//   without the mark (the bare window's empty page) counts as ready at its first script.
(() => {
  const timing = performance.timing;
  const firstScript = timing.domContentLoadedEventStart;
  if (!firstScript) return "";
  const mark = performance.getEntriesByName("qm-ready")[0];
  if (mark) {
    const ready = Math.round(performance.timeOrigin + mark.startTime);
    return `first_script=${firstScript} ready=${ready} mark=yes`;
  }
  if (performance.now() < 5000) return "";
  return `first_script=${firstScript} ready=${firstScript} mark=no`;
})();

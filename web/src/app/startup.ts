// The page's start-up sequence, run once the application view has been mounted, and its
// tear-down.
import type { OpenRequest } from "../api/desktop";
import type { MenuEventName, NativeApi } from "../api/types";
import type { UiStore } from "../store";
import type { BookFlows } from "./book-flows";

export interface StartupDeps {
  store: Pick<UiStore, "loadSettings" | "settings" | "keptSettingsFile">;
  api: () => Pick<NativeApi, "onMenu">;
  flows: Pick<
    BookFlows,
    "openFolder" | "reloadFolder" | "printBook" | "openManual" | "reopenFolder"
  >;
  applyTheme: () => void;
  /** Starts the update check; `explicit` reports every outcome, silent only a newer version. */
  checkForUpdate: (explicit: boolean) => void;
  /** Opens the find bar (or gives it the keyboard). */
  openFind: () => void;
  /** Starts laying the page's text styles out of sight, in the fonts the settings chose. */
  warmUp: () => void;
  /** Tells the reader something in a box of its own (and does not wait for it to close). */
  tell: (message: string) => void;
  /** Runs as soon as the settings are in (the kept zoom is applied here). */
  settingsLoaded?: () => void;
  /** Further native events the page follows, each with what it does. */
  events?: ReadonlyArray<readonly [string, () => void]>;
  /** Takes the path the program was started with (or asked for since), if any. */
  takeOpenRequest?: () => Promise<OpenRequest | null>;
  /** Shows such a path; it takes the place of reopening the last folder. */
  openRequest?: (request: OpenRequest) => Promise<void>;
}

/** What the reader is told when the settings file could not be read and was kept as `name`. */
export function keptSettingsMessage(name: string): string {
  return `設定ファイルを読み込めなかったため、初期設定で起動しました。\n元のファイルは「${name}」として残してあります。`;
}

export interface Startup {
  /** Settles when the sequence has run (or stopped early). */
  done: Promise<void>;
  /** Ends every menu subscription; a sequence still under way subscribes to nothing more. */
  stop(): void;
}

export function startUp(deps: StartupDeps): Startup {
  const unsubscribes: Array<() => void> = [];
  let stopped = false;

  const menu: ReadonlyArray<readonly [MenuEventName, () => void]> = [
    ["menu:open-folder", () => void deps.flows.openFolder()],
    ["menu:reload", () => void deps.flows.reloadFolder()],
    ["menu:print", () => deps.flows.printBook()],
    ["menu:manual", () => void deps.flows.openManual()],
    ["menu:check-update", () => deps.checkForUpdate(true)],
    ["menu:find", () => deps.openFind()],
  ];

  async function run(): Promise<void> {
    try {
      await deps.store.loadSettings();
    } catch (failure) {
      // Without settings the rest of the sequence does not run; the view stays usable as it is.
      console.warn("loading the settings failed", failure);
      return;
    }
    if (stopped) return;
    deps.applyTheme();
    if (deps.store.keptSettingsFile !== null)
      deps.tell(keptSettingsMessage(deps.store.keptSettingsFile));
    deps.settingsLoaded?.();
    for (const [event, action] of [...menu, ...(deps.events ?? [])]) {
      unsubscribes.push(deps.api().onMenu(event, action));
    }
    deps.checkForUpdate(false);
    // A path given on the command line wins over the last folder.
    const request = (await deps.takeOpenRequest?.()) ?? null;
    if (stopped) return;
    const { restoreLastFolder, hasOpenedFolder, lastFolder } = deps.store.settings;
    if (request && deps.openRequest) {
      await deps.openRequest(request);
    } else if (restoreLastFolder && hasOpenedFolder && lastFolder !== "") {
      await deps.flows.reopenFolder(lastFolder);
    } else {
      // Each font at each size costs the engine a moment the first time it is used; paid while the
      // reader has yet to choose a folder, it is not paid while a book opens. (A folder reopened
      // now warms them while it is read: warmed before, they would hold up its read.)
      deps.warmUp();
    }
  }

  return {
    done: run(),
    stop() {
      stopped = true;
      for (const unsubscribe of unsubscribes.splice(0)) unsubscribe();
    },
  };
}

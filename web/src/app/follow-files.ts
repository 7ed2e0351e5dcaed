// Following the shown folder's files: the native side watches the folder and says when its
// Markdown files changed; the book is then read again where the reader was. Changes that arrive
// while a reload runs lead to one more reload once it has ended, never to overlapping ones.

export interface FollowDeps {
  /** Whether the reader wants changes shown (the settings menu's switch). */
  following: () => boolean;
  /** Reads the shown folder again, keeping the reader's place. */
  reload: () => Promise<void>;
}

export interface Follower {
  /** The watched folder's files changed. */
  changed(): void;
  /** Settles when no reload is running or waiting (tests). */
  idle(): Promise<void>;
}

/** The folder to watch for a shown book: none while the reader does not follow or for no folder. */
export function watchedFolder(folder: string, following: boolean, manualLabel: string): string {
  return following && folder !== manualLabel ? folder : "";
}

export function createFollower(deps: FollowDeps): Follower {
  let running: Promise<void> | null = null;
  let again = false;

  async function loop(): Promise<void> {
    do {
      again = false;
      try {
        await deps.reload();
      } catch (failure) {
        console.warn("reloading the changed folder failed", failure);
      }
    } while (again && deps.following());
    running = null;
  }

  return {
    changed() {
      if (!deps.following()) return;
      if (running) {
        again = true;
        return;
      }
      running = loop();
    },
    idle: () => running ?? Promise.resolve(),
  };
}

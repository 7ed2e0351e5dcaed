// The render worker: parses Markdown and highlights code away from the page's main thread, so
// that the page stays responsive while a book renders, and highlights the code of a book already
// shown. The highlighter's cache lives here for the page's life.
import { type WorkerMessage, type WorkerRequest, warmRenderer } from "./render-protocol";
import { WorkerQueue } from "./worker-queue";
import { yieldTask } from "../util/yield-task";

interface WorkerScope {
  onmessage: ((event: MessageEvent<WorkerRequest>) => void) | null;
  postMessage(message: WorkerMessage): void;
}

const scope = self as unknown as WorkerScope;
const queue = new WorkerQueue({
  post: (reply) => scope.postMessage(reply),
  nextTask: yieldTask,
  now: () => performance.now(),
  alive: () => scope.postMessage({ alive: true }),
});
scope.onmessage = (event) => queue.take(event.data);
scope.postMessage({ ready: true });
// The worker starts when the page begins to open a book, while the folder is picked and read;
// requests that come in meanwhile wait for the warm-up, which is work the first book would do anyway.
warmRenderer();

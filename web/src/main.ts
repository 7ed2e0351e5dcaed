import { createApp } from "vue";
import { setTransport } from "./api/bridge";
import { installApi } from "./api/native";
import { createWebKitTransport, hasWebKitBridge, type Transport } from "./api/transport";
import App from "./components/App.vue";

// The API must be in place before any view is mounted: the store and the views reach the
// native side only through window.api.
function start(transport: Transport): void {
  setTransport(transport);
  installApi(window);
  createApp(App).mount("#root");
}

if (import.meta.env.DEV && !hasWebKitBridge(window)) {
  // A plain browser (`npm run dev`): a stand-in shell with a sample book. Only the dev server
  // reaches this branch, so the product's page bundle holds neither.
  void import("./api/browser-transport").then(({ createBrowserTransport }) =>
    start(createBrowserTransport(window)),
  );
} else {
  start(createWebKitTransport(window));
}

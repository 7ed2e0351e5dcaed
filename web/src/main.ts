import { createApp } from "vue";
import { setTransport } from "./api/bridge";
import { createBrowserTransport } from "./api/browser-transport";
import { installApi } from "./api/native";
import { createWebKitTransport, hasWebKitBridge } from "./api/transport";
import App from "./components/App.vue";

// The API must be in place before any view is mounted: the store and the views reach the
// native side only through window.api.
setTransport(
  hasWebKitBridge(window) ? createWebKitTransport(window) : createBrowserTransport(window),
);
installApi(window);

createApp(App).mount("#root");

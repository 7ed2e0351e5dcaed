// A small client of the WebDriver protocol, enough for the window scripts (the end-to-end test
// and the book benchmark): start the driver's session and run scripts in the page.
import { request } from "node:http";
import { waitFor } from "./wait.mjs";

export class WebDriver {
  constructor(port) {
    this.base = `http://127.0.0.1:${port}`;
  }

  // Plain HTTP without time limits: a frozen page may keep a script call waiting for minutes.
  call(method, path, body) {
    const data = body === undefined ? undefined : JSON.stringify(body);
    return new Promise((done, fail) => {
      const call = request(
        this.base + path,
        { method, headers: { "Content-Type": "application/json" } },
        (response) => {
          let text = "";
          response.setEncoding("utf8");
          response.on("data", (chunk) => (text += chunk));
          response.on("end", () => {
            const json = JSON.parse(text);
            if (response.statusCode >= 400) {
              fail(
                new Error(`${method} ${path}: ${JSON.stringify(json.value)}`),
              );
            } else {
              done(json.value);
            }
          });
        },
      );
      call.on("error", fail);
      call.end(data);
    });
  }

  /** Waits for the driver to answer, then starts a session with these capabilities. */
  async newSession(capabilities) {
    await waitFor("the WebDriver", async () => {
      try {
        return (await this.call("GET", "/status")).ready;
      } catch {
        return false;
      }
    });
    const value = await this.call("POST", "/session", {
      capabilities: { alwaysMatch: capabilities },
    });
    this.session = value.sessionId;
  }

  script(source, ...args) {
    return this.call("POST", `/session/${this.session}/execute/sync`, {
      script: source,
      args,
    });
  }

  asyncScript(source, ...args) {
    return this.call("POST", `/session/${this.session}/execute/async`, {
      script: source,
      args,
    });
  }
}

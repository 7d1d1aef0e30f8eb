// Runs the real program under a private Xvfb display, driven by WebKitWebDriver.

import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, readlinkSync, realpathSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

export const sourceDir = resolve(import.meta.dirname, "../..");
export const binary = process.env.KELU_AI_BINARY ?? join(sourceDir, "build/KELU_AI");
export const xWindowTool = process.env.KELU_X_WINDOW ?? join(sourceDir, "build/tests/x_window");
export const windowTitle = "Kelu AI - AI Edge Computing Sharing Economy";
export const localnetSettings = join(sourceDir, "settings/localnet.json");

export async function waitFor(check, what, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

// Xvfb on the first free display; it writes the display number to the given descriptor.
export function startXvfb() {
  return new Promise((resolveDisplay, reject) => {
    const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x900x24", "-nolisten", "tcp"], {
      stdio: ["ignore", "ignore", "ignore", "pipe"],
    });
    let text = "";
    xvfb.on("error", reject);
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) {
        resolveDisplay({ display: `:${text.trim()}`, stop: () => xvfb.kill() });
      }
    });
  });
}

// A scratch home for one test file: the program's website data and caches live here.
export function scratchDir() {
  const dir = mkdtempSync(join(tmpdir(), "kelu-app-test-"));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

export function programEnv(display, home, extra = {}) {
  return {
    PATH: process.env.PATH,
    DISPLAY: display,
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    XDG_CONFIG_HOME: join(home, "config"),
    // The single-instance channel lives here: programs of different homes never meet.
    XDG_RUNTIME_DIR: join(home, "runtime"),
    KELU_AI_SETTINGS: localnetSettings,
    NO_AT_BRIDGE: "1",
    // The sanitizer build's leak report would replace the program's exit code.
    ASAN_OPTIONS: "detect_leaks=0",
    ...extra,
  };
}

// The process ids of every process that carries the environment `env` (its data folder): the
// programs started with it and WebKit's processes that they started in turn.
export function processesOf(env) {
  const entry = `XDG_DATA_HOME=${env.XDG_DATA_HOME}`;
  return readdirSync("/proc")
    .filter((name) => {
      if (!/^[0-9]+$/.test(name)) return false;
      try {
        return readFileSync(`/proc/${name}/environ`, "utf8").split("\0").includes(entry);
      } catch {
        return false;
      }
    })
    .map(Number);
}

export async function startDriver(env) {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: "ignore" });
  const base = `http://127.0.0.1:${port}`;
  await waitFor(
    () => fetch(`${base}/status`).then((r) => r.ok, () => false),
    "WebKitWebDriver to answer",
  );
  // The process ids of the programs that the driver started and of WebKit's processes that
  // they started in turn: they all carry the driver's environment, and so its data folder.
  const programs = () => processesOf(env).filter((pid) => pid !== driver.pid);
  const hasPrograms = () => programs().length > 0;
  return { base, programs, hasPrograms, stop: () => driver.kill() };
}

// A process as "pid (command line)", for error messages.
function commandLine(pid) {
  try {
    return `${pid} (${readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0").join(" ").trim()})`;
  } catch {
    return `${pid}`;
  }
}

// The key under which WebDriver passes an element reference.
export const elementKey = "element-6066-11e4-a52e-4f735466cecf";

// Run in the page with an element: the point of the window where a person would press to click
// it, [x, y], or null while no point takes the click. The point is the middle of the part of its
// box inside the window, and the element (or one inside it) must be what the pointer hits there,
// with nothing that moves it (an element around it sliding in) still running: a point taken
// mid-slide is somewhere else by the time the press arrives. (Endless ones, a pulsing hint,
// never end and are not waited for.)
// WebKit gives the boxes of elements under a CSS zoom in the units of that zoom, while hit tests
// and pointer events use the window's, so a box is scaled by the zoom its element is drawn at.
// (WebDriver's own element click takes the unscaled box and misses everything under the page's
// zoom.)
const clickPointScript = `
  const [element] = arguments;
  const moving = document.getAnimations().some((animation) => {
    const target = animation.effect?.target;
    return (
      animation.playState === "running" &&
      animation.effect.getTiming().iterations !== Infinity &&
      target instanceof Element &&
      target.contains(element)
    );
  });
  if (moving) return null;
  element.scrollIntoView({ block: "nearest", inline: "nearest" });
  let zoom = 1;
  for (let node = element; node !== null; node = node.parentElement) {
    zoom *= Number(getComputedStyle(node).zoom) || 1;
  }
  const box = element.getBoundingClientRect();
  const left = Math.max(box.left * zoom, 0);
  const right = Math.min(box.right * zoom, innerWidth);
  const top = Math.max(box.top * zoom, 0);
  const bottom = Math.min(box.bottom * zoom, innerHeight);
  if (right - left < 1 || bottom - top < 1) return null;
  const x = Math.floor((left + right) / 2);
  const y = Math.floor((top + bottom) / 2);
  const hit = document.elementFromPoint(x, y);
  return hit !== null && element.contains(hit) ? [x, y] : null;`;

// The mouse's moves for one click at a point of the window.
function pressAt([x, y]) {
  return {
    type: "pointer",
    id: "mouse",
    parameters: { pointerType: "mouse" },
    actions: [
      { type: "pointerMove", origin: "viewport", x, y, duration: 0 },
      { type: "pointerDown", button: 0 },
      { type: "pointerUp", button: 0 },
    ],
  };
}

async function request(method, url, body) {
  const response = await fetch(url, {
    method,
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${method} ${url}: ${JSON.stringify(answer.value)}`);
  return answer.value;
}

// The process ids of the program (not its WebKit helpers) running with the environment `env`.
export function programPids(env) {
  const executable = realpathSync(binary);
  const entry = `XDG_DATA_HOME=${env.XDG_DATA_HOME}`;
  return readdirSync("/proc")
    .filter((name) => /^[0-9]+$/.test(name))
    .filter((name) => {
      try {
        return (
          readlinkSync(`/proc/${name}/exe`) === executable &&
          readFileSync(`/proc/${name}/environ`, "utf8").split("\0").includes(entry)
        );
      } catch {
        return false;
      }
    })
    .map(Number);
}

// One WebDriver session: the driver starts the program (or `options.binary`, a stand-in that
// runs it) with --automation.
export async function startSession(driver, options = {}) {
  const created = await request("POST", `${driver.base}/session`, {
    capabilities: {
      alwaysMatch: {
        "webkitgtk:browserOptions": { binary: options.binary ?? binary, args: ["--automation"] },
      },
    },
  });
  const url = `${driver.base}/session/${created.sessionId}`;
  const session = {
    // Any command of the session: `path` is relative to the session, e.g. "/screenshot".
    command: (method, path, body) => request(method, `${url}${path}`, body),
    execute: (script, args = []) => request("POST", `${url}/execute/sync`, { script, args }),
    executeAsync: (script, args = []) => request("POST", `${url}/execute/async`, { script, args }),
    // A page command through the bridge: {ok: answer} or {error: text}.
    invoke: (cmd, args = {}) =>
      session.executeAsync(
        `const done = arguments[arguments.length - 1];
         window.__KELU_IPC__.invoke(arguments[0], arguments[1]).then(
           (ok) => done({ ok: ok === undefined ? null : ok }), (error) => done({ error }));`,
        [cmd, args],
      ),
    // Clicks the first element that matches a CSS selector, as the user would.
    click: async (selector) => {
      const element = await request("POST", `${url}/element`, { using: "css selector", value: selector });
      if (!(await session.tryClick(Object.values(element)[0]))) {
        throw new Error(`${selector} cannot take a click`);
      }
    },
    // Clicks an element as a person would: the pointer moves to the middle of what shows of it
    // in the window and presses there. False while it cannot take the click yet (not laid out,
    // outside the window, covered, or replaced by a new drawing of the page).
    tryClick: async (id) => {
      let point;
      try {
        point = await session.execute(clickPointScript, [{ [elementKey]: id }]);
      } catch (error) {
        if (/stale element/.test(error.message)) return false;
        throw error;
      }
      if (point === null) return false;
      await request("POST", `${url}/actions`, { actions: [pressAt(point)] });
      return true;
    },
    // Ends the session and waits until the program it drove has exited.
    end: async () => {
      await request("DELETE", url);
      try {
        await waitFor(() => !driver.hasPrograms(), "the driven program and its web processes to exit");
      } catch (error) {
        error.message += `: still running ${driver.programs().map(commandLine).join(", ")}`;
        throw error;
      }
    },
  };
  // The page's start routine begins with load_env_config.
  await waitFor(() => session.execute("return window.config !== undefined"), "the page to start");
  return session;
}

// Asks the program's window to close as the window manager's close button does; false when no
// such window exists (yet).
export function closeWindow(display) {
  try {
    execFileSync(xWindowTool, ["close", windowTitle], { env: { DISPLAY: display } });
    return true;
  } catch {
    return false;
  }
}

// Does a window manager's part in minimising the program's window (there is none under Xvfb)
// from the moment `watching` resolves, until stopped.
export function minimizeOnRequest(display) {
  const helper = spawn(xWindowTool, ["minimize", windowTitle], {
    env: { DISPLAY: display },
    stdio: ["ignore", "pipe", "ignore"],
  });
  const watching = new Promise((resolveWatching) => {
    let output = "";
    helper.stdout.on("data", (chunk) => {
      output += chunk;
      if (output.startsWith("watching\n")) resolveWatching();
    });
  });
  return { watching, stop: () => helper.kill() };
}

// Resolves with the time (epoch ms) at which the program's window gets mapped; watches from
// the moment the returned promise `watching` resolves.
export function watchWindowMapped(display) {
  const watcher = spawn(xWindowTool, ["mapped", windowTitle], {
    env: { DISPLAY: display },
    stdio: ["ignore", "pipe", "ignore"],
  });
  let output = "";
  let announce;
  const watching = new Promise((r) => (announce = r));
  const mapped = new Promise((resolveMapped, reject) => {
    watcher.stdout.on("data", (chunk) => {
      output += chunk;
      if (output.startsWith("watching\n")) announce();
    });
    watcher.on("exit", (code) =>
      code === 0 ? resolveMapped(Number(output.split("\n")[1])) : reject(new Error(`x_window ${code}`)),
    );
  });
  return { watching, mapped, stop: () => watcher.kill() };
}

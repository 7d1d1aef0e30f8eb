// One node on the local stand-in network: the real program on a display of its own (Xvfb) or
// the user's, driven through WebKitWebDriver, with the steps a user takes on it: sign in by QR
// code, see the default model installed, watch jobs run. The whole-node test, the soak and the demo
// run it against the real engine.

import { execFileSync } from "node:child_process";
import { createHmac } from "node:crypto";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { startEngineProxy } from "./engine-proxy.mjs";
import { elementKey, programEnv, scratchDir, startDriver, startSession, startXvfb, waitFor } from "./harness.mjs";
import { startLocalnet } from "./localnet.mjs";

export const registry = process.env.KELU_TEST_REGISTRY ?? "127.0.0.1:5000";
export const defaultModelImage = `${registry}/kelu-test/object-detection:v1`;
export const defaultModelId = "OBJECT_DETECTION_Yvm5HpozEH";
export const defaultModelType = "OBJECT_DETECTION";
export const jobContainerPrefix = "zorvane-";

const trainPath = "/main/train-ai";

// The engine's command-line client, on the engine the tests share (never a proxy of a test).
export function docker(...args) {
  return execFileSync("docker", args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] }).trim();
}

// Puts the default model's image on the engine or takes it off (its layers stay under the test
// image's own name): without it the member installs the model as on a new machine.
export function setDefaultModelImage(present) {
  if (present) docker("pull", "-q", defaultModelImage);
  else if (docker("images", "-q", defaultModelImage) !== "") docker("rmi", defaultModelImage);
}

// The names of the engine's job containers (those of this program, whoever ran them).
export function jobContainers() {
  return docker("ps", "--all", "--format", "{{.Names}}")
    .split("\n")
    .filter((name) => name.startsWith(jobContainerPrefix));
}

// The lower-case hex HMAC-SHA256 that the backend expects as `Signal` of a request: over the
// exact body, or over "{}" for a multipart upload.
export function expectedSignal(settings, record) {
  const contentType = headerOf(record, "content-type") ?? "";
  const signed = contentType.startsWith("multipart/form-data") ? "{}" : (record.body ?? "");
  return createHmac("sha256", settings.signing_keys.KELU_AI.PRODUCTION).update(signed).digest("hex");
}

export function headerOf(record, name) {
  return record.headers.find(([key]) => key.toLowerCase() === name)?.[1];
}

// Starts the stand-in network and the program on it; the program reaches the engine through
// a proxy of the node's own (`engine`, see engine-proxy.mjs). `display`: the user's display,
// else a private Xvfb. `outputDir`: where screenshots go.
export async function startNode({ display, outputDir } = {}) {
  const stops = [];
  const stop = async () => {
    for (const step of stops.reverse()) {
      try {
        await step();
      } catch (error) {
        console.error(`node-flow: stopping: ${error.message}`);
      }
    }
  };
  try {
    const engine = await startEngineProxy();
    stops.push(engine.stop);
    const net = await startLocalnet({ registry });
    stops.push(net.stop);
    let screen = display;
    if (!screen) {
      const xvfb = await startXvfb();
      stops.push(xvfb.stop);
      screen = xvfb.display;
    }
    const home = scratchDir();
    stops.push(home.remove);
    const extra = { KELU_AI_SETTINGS: net.settingsFile, DOCKER_HOST: engine.address };
    const driver = await startDriver(programEnv(screen, home.dir, extra));
    stops.push(driver.stop);
    const session = await startSession(driver);
    stops.push(session.end);
    return new Node({ net, engine, session, driver, outputDir, stop, display: screen });
  } catch (error) {
    await stop();
    throw error;
  }
}

class Node {
  constructor(parts) {
    Object.assign(this, parts);
  }

  // The program still runs and its page answers a script within the time.
  async answers(timeoutMs = 5000) {
    const answer = this.session.execute("return document.readyState");
    const late = new Promise((resolve) => setTimeout(() => resolve(undefined), timeoutMs));
    return (await Promise.race([answer.catch(() => undefined), late])) === "complete";
  }

  async screenshot(name) {
    if (!this.outputDir) return undefined;
    mkdirSync(this.outputDir, { recursive: true });
    const file = join(this.outputDir, `${name}.png`);
    writeFileSync(file, await this.session.picture());
    return file;
  }

  path() {
    return this.session.execute("return location.pathname");
  }

  async waitForPath(path, timeoutMs = 30000) {
    await waitFor(async () => (await this.path()) === path, `the page at ${path}`, timeoutMs);
  }

  has(selector) {
    return this.session.execute("return document.querySelector(arguments[0]) !== null", [selector]);
  }

  async waitForSelector(selector, timeoutMs = 30000) {
    await waitFor(() => this.has(selector), `an element ${selector}`, timeoutMs);
  }

  // Clicks the element as a user does (the driver moves the pointer there and presses), once
  // it is there and can take the click.
  async click(selector) {
    await waitFor(
      async () => {
        if (!(await this.has(selector))) return false;
        const found = await this.session.command("POST", "/element", { using: "css selector", value: selector });
        return this.session.tryClick(found[elementKey]);
      },
      `${selector} to take a click`,
      30000,
    );
  }

  text(selector) {
    return this.session.execute("return document.querySelector(arguments[0])?.textContent ?? null", [selector]);
  }

  // The job log as the dashboard shows it, oldest line first: [{level, message}].
  async jobLog() {
    const lines = await this.session.execute(`
      return [...document.querySelectorAll(".job-logs__line")].map((line) => ({
        level: [...line.classList].find((name) => name.startsWith("job-logs__line--"))?.slice(16),
        message: line.textContent,
      }));`);
    return lines.reverse();
  }

  balanceShown() {
    return this.text('[data-testid="member-balance"]');
  }

  async openDashboard() {
    await this.click("#tab-menu-train-ai");
    await this.waitForPath(trainPath);
  }

  // Signs in with the QR code: opens the QR panel, waits for the code, and lets the stand-in
  // answer as the member's phone would. A screenshot "login" shows the code.
  async signInWithQr() {
    await this.waitForPath("/login/qr", 60000);
    await this.click('[data-testid="login-type-icon"]');
    await this.waitForSelector('[data-testid="qr-square"] svg');
    await waitFor(async () => (await this.net.state()).qrSockets >= 1, "the QR-login channel");
    await this.screenshot("login");
    const { delivered } = await this.net.control("POST", "qr-login", {});
    if (delivered < 1) throw new Error("the QR login reached no QR channel");
    await this.waitForPath(trainPath);
  }

  // A member's first run without the default model's image on the engine: the tour opens, leads
  // to the models page and to the default model's install button. Done once the model is
  // installed (a screenshot "models" shows it on its tab) and the node announces its type.
  async installDefaultModel() {
    await this.click(".tour-intro__start");
    await this.click('[data-testid="tour-highlight"]');
    await this.waitForPath("/main/manage-models");
    await this.click(".tour-click-area");
    await waitFor(
      async () => (await this.text('[data-tab="installed"]')) === "Models installed1",
      "the default model to be installed",
      180000,
    );
    await this.click('[data-tab="installed"]');
    await this.waitForSelector(`[id="${defaultModelId}"]`);
    await this.screenshot("models");
    await this.waitForDefaultModel();
  }

  // Done once the model list shows the default model installed and the node announces its type
  // on the job channel.
  async waitForDefaultModel() {
    await this.waitForJobNode([defaultModelType], 180000);
  }

  // Waits until a job node of this program has registered exactly these model types.
  async waitForJobNode(types, timeoutMs = 60000) {
    const wanted = JSON.stringify(types);
    await waitFor(
      async () => (await this.net.state()).jobNodes.some((node) => JSON.stringify(node.models) === wanted),
      `a job node with the models ${wanted}`,
      timeoutMs,
    );
  }

  // Pushes an order on the job channel, as an object or as its JSON text; `order` overrides
  // the stand-in's template. Gives the order sent.
  async pushOrder(order = {}, { asText = false } = {}) {
    const answer = await this.net.control("POST", "orders", { order, as_text: asText });
    if (answer.delivered < 1) throw new Error("the order reached no job channel");
    return typeof answer.order === "string" ? JSON.parse(answer.order) : answer.order;
  }

  // Queues an order for the polling source.
  async queuePollOrder(order = {}) {
    return (await this.net.control("POST", "poll-orders", { order })).order;
  }

  // Waits until the run of job `id` has begun.
  async waitForJobStart(id, timeoutMs = 60000) {
    const start = `Performing job ${id}`;
    await waitFor(
      async () => (await this.jobLog()).some((line) => line.message.trim() === start),
      `the start of job ${id}`,
      timeoutMs,
    );
  }

  // Waits until the job log tells how the run of job `id` ended: {ok: true, line} after
  // "Job <id> completed, ...", {ok: false, line} after its failure line "... (Code: ...)".
  async waitForJobEnd(id, timeoutMs = 120000) {
    return waitFor(async () => jobEnd(await this.jobLog(), id), `the end of job ${id}`, timeoutMs);
  }
}

// How the log tells the end of the run of job `id`, undefined while it has not ended.
export function jobEnd(log, id) {
  const start = log.findIndex((line) => line.message.trim() === `Performing job ${id}`);
  if (start === -1) return undefined;
  for (const line of log.slice(start + 1)) {
    if (line.message.trim().startsWith("Performing job ")) return undefined;
    if (line.level === "success" && line.message.startsWith(`Job ${id} completed`)) return { ok: true, line: line.message };
    if (line.level === "error" && /\(Code: [A-Z_]+\)$/.test(line.message)) return { ok: false, line: line.message };
  }
  return undefined;
}

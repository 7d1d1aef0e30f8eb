// One program for one test file: its own Xvfb display, scratch home and stand-in network, the
// driver that starts it, and the steps a person takes on its page (find, click, type, sign in,
// pictures of the window).

import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import {
  programEnv,
  scratchDir,
  sourceDir,
  startDriver,
  startSession,
  startXvfb,
  waitFor,
} from "../../tools/driver/harness.mjs";
import { startEngineProxy } from "../../tools/driver/engine-proxy.mjs";
import { pushModelImages } from "./engine.mjs";
import { startKeyring } from "../../tools/driver/keyring.mjs";
import { startLocalnet } from "../../tools/driver/localnet.mjs";
import { docker, registry } from "../../tools/driver/node-flow.mjs";

// Where the pictures of the window go; the test output keeps them as reference pictures.
export const picturesDir =
  process.env.KELU_APP_PICTURES ?? join(sourceDir, "build/test-output/app-screenshots");

export const member = { email: "demo@localnet.test", password: "demo-pass-1" };

// Starts the display, home, keyring, stand-in and driver; `env` adds to the program's environment,
// `registry` is where the stand-in's catalogue images live, and with `engine` the program
// reaches the real engine through the test proxy.
export async function startProgramStand({ env = {}, registry, engine = false } = {}) {
  const parts = [];
  const stop = async () => {
    for (const part of [...parts].reverse()) await part();
  };
  try {
    const xvfb = await startXvfb();
    parts.push(() => xvfb.stop());
    const home = scratchDir();
    parts.push(() => home.remove());
    const net = await startLocalnet({ registry });
    parts.push(() => net.stop());
    // The user's keyring keeps the secure store's records across starts.
    const keyring = await startKeyring();
    parts.push(() => keyring.stop());
    const programExtra = {
      KELU_AI_SETTINGS: net.settingsFile,
      DBUS_SESSION_BUS_ADDRESS: keyring.address,
      ...env,
    };
    if (engine) {
      const proxy = await startEngineProxy();
      parts.push(() => proxy.stop());
      programExtra.DOCKER_HOST = proxy.address;
    }
    // The program's whole environment, also for launches beside the driver's.
    const launchEnv = programEnv(xvfb.display, home.dir, programExtra);
    const driver = await startDriver(launchEnv);
    parts.push(() => driver.stop());
    return { xvfb, home, net, env: launchEnv, driver, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

// Starts the program through the driver and adds the page steps to its session.
export async function openProgram(stand) {
  const session = await startSession(stand.driver);
  const call = session.command;
  const page = {
    session,
    path: () => session.execute("return window.location.pathname"),
    waitForPath: (path, timeoutMs = 20000) =>
      waitFor(async () => (await page.path()) === path, `the page to reach ${path}`, timeoutMs),
    // The first element that matches `css` and whose text contains `text` (when given).
    find: async (css, text) => {
      const found = await session.execute(
        `const [css, text] = arguments;
         return [...document.querySelectorAll(css)].find(
           (element) => text === null || element.textContent.includes(text)) ?? null;`,
        [css, text ?? null],
      );
      // A found element comes as a one-member record holding its reference.
      return found === null ? null : Object.values(found)[0];
    },
    waitForElement: (css, text, timeoutMs = 20000) =>
      waitFor(() => page.find(css, text), `${css}${text ? ` with "${text}"` : ""}`, timeoutMs),
    // Clicks as a person would, once the element is there and can take the click (not still
    // sliding in or covered).
    click: (css, text) =>
      waitFor(
        async () => {
          const id = await page.find(css, text);
          return id !== null && session.tryClick(id);
        },
        `${css}${text ? ` with "${text}"` : ""} to take a click`,
        20000,
      ),
    type: async (css, text) => {
      const id = await page.waitForElement(css);
      await call("POST", `/element/${id}/value`, { text });
    },
    text: (css) =>
      session.execute("return document.querySelector(arguments[0])?.innerText.trim() ?? null", [
        css,
      ]),
    // The size [width, height] in window pixels at which the first element that matches `css`
    // is drawn, from a picture of it (a PNG's header holds its size).
    drawnSize: async (css) => {
      const id = await page.waitForElement(css);
      const png = await session.picture(id);
      return [png.readUInt32BE(16), png.readUInt32BE(20)];
    },
    // A picture of the window, kept under `picturesDir`.
    picture: async (name) => {
      // Two frames drawn since the last change, so the picture shows the page as it is now.
      await session.executeAsync(`const done = arguments[arguments.length - 1];
        requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 200)));`);
      mkdirSync(picturesDir, { recursive: true });
      const file = join(picturesDir, name);
      writeFileSync(file, await session.picture());
      return file;
    },
    // Signs in on the account panel of the login page with the stand-in's member.
    signIn: async () => {
      await page.waitForPath("/login/qr");
      await page.type('.login-form input[name="identifier"]', member.email);
      await page.type("#login-password", member.password);
      await page.click('.login-form button[type="submit"]');
      await page.waitForPath("/main/train-ai");
    },
    end: () => session.end(),
  };
  return page;
}

// A stand whose stand-in offers `catalogue`, with the program started and signed in; `page` may
// be replaced by a later start, and `stop` ends whichever is open.
export async function startSignedIn({ catalogue, ...standOptions }) {
  const stand = await startProgramStand(standOptions);
  const signedIn = {
    stand,
    page: undefined,
    stop: async () => {
      try {
        await signedIn.page?.end();
      } finally {
        await stand.stop();
      }
    },
  };
  try {
    await stand.net.control("POST", "catalogue", { items: catalogue });
    signedIn.page = await openProgram(stand);
    await signedIn.page.signIn();
    return signedIn;
  } catch (error) {
    await signedIn.stop();
    throw error;
  }
}

// A signed-in program with the real engine whose stand-in offers `catalogue(references)`: the
// references of model images pushed for `tags` under a repository of this run's own, pulled
// into the engine first with `installed`. `stop` also removes those images.
export async function startWithModelImages({ stem, tags, installed = false, catalogue }) {
  const images = pushModelImages(stem, tags);
  try {
    if (installed) docker("pull", "-q", images.references[0]);
    const signedIn = await startSignedIn({
      catalogue: catalogue(images.references),
      registry,
      engine: true,
    });
    // The same record, so that a `page` replaced by a later start is the one `stop` ends.
    const stopSignedIn = signedIn.stop;
    return Object.assign(signedIn, {
      references: images.references,
      stop: async () => {
        await stopSignedIn();
        images.remove();
      },
    });
  } catch (error) {
    images.remove();
    throw error;
  }
}

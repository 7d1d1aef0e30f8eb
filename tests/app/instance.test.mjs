// One running instance per user: later launches hand over their arguments (and a deep link) to
// it and end; the page's built-in shortcuts and context menu are cancelled; restart leaves one
// running instance.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { after, before, describe, test } from "node:test";

import {
  binary,
  programEnv,
  programPids,
  scratchDir,
  startDriver,
  startSession,
  startXvfb,
  waitFor,
  watchWindowMapped,
} from "../../tools/driver/harness.mjs";

const link = "kelu-ai-desktop://login/callback?token=t";

let xvfb;
let home;
let env;
let driver;

before(async () => {
  xvfb = await startXvfb();
  home = scratchDir();
  env = programEnv(xvfb.display, home.dir);
  driver = await startDriver(env);
});

after(() => {
  driver?.stop();
  xvfb?.stop();
  home?.remove();
});

// A later launch with `args` after the executable; resolves with its exit code.
function laterLaunch(args) {
  const program = spawn(binary, args, { env, stdio: "ignore" });
  return new Promise((resolve) => program.on("exit", (code) => resolve(code)));
}

describe("a later launch", () => {
  let session;
  const receivedLinks = () => session.execute("return window.receivedLinks");

  before(async () => {
    session = await startSession(driver);
    await session.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.receivedLinks = [];
      window.__KELU_IPC__.listen("deep-link://new-url", (message) =>
        window.receivedLinks.push(message.payload)).then(() => done(null));`);
    await waitFor(async () => (await session.invoke("plugin:window|is_visible")).ok, "shown");
  });
  after(() => session?.end());

  test("hands its deep link to the running page and exits 0", async () => {
    assert.equal(await laterLaunch([link]), 0);
    await waitFor(async () => (await receivedLinks()).length > 0, "the deep-link event");
    assert.deepEqual(await receivedLinks(), [[link]]);
    assert.equal(programPids(env).length, 1);
  });

  test("raises no event for other argument lists or schemes", async () => {
    const before = (await receivedLinks()).length;
    for (const args of [
      [link, "extra"],
      ["--automation", link],
      ["https://login/callback?token=t"],
      ["not a url"],
      [],
    ]) {
      assert.equal(await laterLaunch(args), 0, JSON.stringify(args));
    }
    // Hand-overs are taken in order: once this one arrives, the ones before it have been seen.
    const last = "kelu-ai-desktop://login/callback?token=last";
    assert.equal(await laterLaunch([last]), 0);
    await waitFor(async () => (await receivedLinks()).length > before, "the last deep link");
    assert.deepEqual((await receivedLinks()).slice(before), [[last]]);
  });

  test("leaves a hidden window hidden", async () => {
    assert.deepEqual(await session.invoke("plugin:window|hide"), { ok: null });
    assert.equal(await laterLaunch([link]), 0);
    await waitFor(async () => (await receivedLinks()).length >= 3, "the deep link");
    assert.deepEqual(await session.invoke("plugin:window|is_visible"), { ok: false });
    await session.invoke("plugin:window|show");
  });

  test("keeps the deep-link service's commands refused", async () => {
    assert.deepEqual(await session.invoke("plugin:deep-link|get_current"), {
      error: "Command plugin:deep-link|get_current not allowed by ACL",
    });
  });

  test("cancels the web view's built-in shortcuts and context menu, not the page's keys", async () => {
    const cancelled = await session.execute(`
      const press = (init) => !document.body.dispatchEvent(
        new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init }));
      const menu = !document.body.dispatchEvent(
        new MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
      return {
        find: press({ key: "f", ctrlKey: true }),
        reload: press({ key: "F5" }),
        devTools: press({ key: "I", ctrlKey: true, shiftKey: true }),
        print: press({ key: "p", ctrlKey: true }),
        menu,
        selectAll: press({ key: "a", ctrlKey: true }),
        typing: press({ key: "f" }),
      };`);
    assert.deepEqual(cancelled, {
      find: true,
      reload: true,
      devTools: true,
      print: true,
      menu: true,
      selectAll: false,
      typing: false,
    });
  });
});

describe("restart", () => {
  test("leaves exactly one running instance, which takes later launches", async (t) => {
    const session = await startSession(driver);
    const [first] = programPids(env);
    assert.ok(first);
    // The successor's page shows its window once it has started; from then on its loop answers
    // hand-overs (a sanitizer build on a loaded machine takes a while to get there).
    const shown = watchWindowMapped(xvfb.display);
    t.after(() => shown.stop());
    await shown.watching;
    let successorShown = false;
    shown.mapped.then(() => (successorShown = true), () => undefined);
    // The driven program ends under the script's feet: the driver may answer with an error, or
    // not at all, so the answer is not waited for.
    session
      .execute("window.__KELU_IPC__.invoke('plugin:process|restart'); return null")
      .catch(() => undefined);
    const successor = await waitFor(() => {
      const pids = programPids(env);
      return pids.length === 1 && pids[0] !== first ? pids[0] : undefined;
    }, "the successor to replace the first instance", 60000);
    t.after(async () => {
      process.kill(successor);
      await waitFor(() => !driver.hasPrograms(), "the successor and its web processes to exit", 60000);
    });
    await waitFor(() => successorShown, "the successor's window to show", 120000);
    assert.equal(await laterLaunch([link]), 0);
    assert.deepEqual(programPids(env), [successor]);
  });
});

// One running instance per user: later launches hand over their arguments (and a deep link) to
// it and end, or end non-zero when it does not answer; the page's built-in shortcuts and context
// menu are cancelled; restart leaves one running instance, also when the new process fails.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import {
  binary,
  programEnv,
  processesOf,
  programPids,
  scratchDir,
  startDriver,
  startSession,
  startXvfb,
  waitFor,
  watchWindowMapped,
} from "../../tools/driver/harness.mjs";
import { programCopy } from "./program_copy.mjs";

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

// A new driver in place of the suite's: the session of a program that ended by itself (a
// restart) stays with the driver that started it, which takes only one.
async function renewDriver() {
  driver.stop();
  driver = await startDriver(env);
}

// A later launch with `args` after the executable; resolves with its exit code.
function laterLaunch(args) {
  return laterLaunchWithOutput(args).then(({ code }) => code);
}

// The same, resolving with its exit code and what it wrote to standard error.
function laterLaunchWithOutput(args) {
  const program = spawn(binary, args, { env, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  program.stderr.on("data", (chunk) => (stderr += chunk));
  return new Promise((resolve) => program.on("close", (code) => resolve({ code, stderr })));
}

// The running instances of the program for this home, whichever executable file they run.
function instances() {
  return processesOf(env).filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, "utf8").trim() === "KELU_AI";
    } catch {
      return false;
    }
  });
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

  test("whose new process fails to start leaves this instance, which takes later launches", async () => {
    await renewDriver();
    const copy = programCopy(join(home.dir, "failing-successor"));
    const session = await startSession(driver, { binary: copy.launcher });
    try {
      const [running] = instances();
      assert.ok(running);
      // The program file now ends at once, as a broken update would leave it.
      rmSync(copy.program);
      writeFileSync(copy.program, "#!/bin/sh\nexit 3\n", { mode: 0o755 });
      assert.deepEqual(await session.invoke("plugin:process|restart"), {
        error: "The application's new process ended before it started: exit code 3",
      });
      assert.equal(await laterLaunch([link]), 0);
      assert.deepEqual(instances(), [running]);
    } finally {
      await session.end();
    }
  });
});

describe("a running instance that does not answer", () => {
  test("makes a later launch end non-zero, saying why, instead of running a second node", async () => {
    await renewDriver();
    const session = await startSession(driver);
    const [holder] = programPids(env);
    // Stopped, it keeps the lock and its socket but answers nothing.
    process.kill(holder, "SIGSTOP");
    let later;
    try {
      later = await laterLaunchWithOutput([]);
    } finally {
      process.kill(holder, "SIGCONT");
    }
    assert.equal(later.code, 1);
    assert.match(
      later.stderr,
      /^Kelu AI is already running for this user, but the running instance does not answer: it did not take this launch's hand-over\. This launch ends instead of running a second node; end the running Kelu AI, then launch it again\.$/m,
    );
    assert.deepEqual(programPids(env), [holder]);
    await session.end();
  });
});

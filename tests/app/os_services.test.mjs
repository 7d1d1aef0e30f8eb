// The shell's system services in the running program: the operating-system facts, the URL
// opener and the secure store (in the user's keyring, and in memory without one).

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { hostname, machine } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { programEnv, scratchDir, startDriver, startSession, startXvfb, waitFor, xWindowTool } from "../../tools/driver/harness.mjs";
import { startLocalnet } from "../../tools/driver/localnet.mjs";
import { startKeyring } from "../../tools/driver/keyring.mjs";
import { installRecordingOpener } from "./opener.mjs";

let xvfb;
let localnet;

before(async () => {
  xvfb = await startXvfb();
  localnet = await startLocalnet();
});

after(async () => {
  xvfb?.stop();
  await localnet?.stop();
});

// Answers a top-level window titled `title` as the window manager's close button does; false
// while there is none.
function closeWindowTitled(title) {
  try {
    execFileSync(xWindowTool, ["close", title], { env: { DISPLAY: xvfb.display } });
    return true;
  } catch {
    return false;
  }
}

// A driver whose programs run with a scratch home and the given environment.
async function driverWith(extra) {
  const home = scratchDir();
  const driver = await startDriver(
    programEnv(xvfb.display, home.dir, { KELU_AI_SETTINGS: localnet.settingsFile, ...extra }),
  );
  return { home, driver, stop: () => (driver.stop(), home.remove()) };
}

function osReleaseVersion() {
  const line = readFileSync("/etc/os-release", "utf8")
    .split("\n")
    .find((l) => l.startsWith("VERSION_ID="));
  return line.slice("VERSION_ID=".length).replace(/^["']|["']$/g, "");
}

// Whether any file under `dir` holds `text`.
function someFileHolds(dir, text) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    const stat = statSync(path, { throwIfNoEntry: false });
    if (stat?.isDirectory() && someFileHolds(path, text)) return true;
    if (stat?.isFile() && readFileSync(path).includes(text)) return true;
  }
  return false;
}

describe("a program on the stand-in network", () => {
  let setup;
  let session;
  let opener;
  before(async () => {
    setup = await driverWith({ LANG: "de_DE.UTF-8", DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent" });
    opener = installRecordingOpener(setup.home.dir);
    session = await startSession(setup.driver);
  });
  after(async () => {
    await session?.end();
    setup?.stop();
  });

  test("finishes its start-up and shows the login route", async () => {
    await waitFor(
      () => session.execute("return window.location.pathname === '/login/qr'"),
      "the login route",
      30000,
    );
  });

  test("answers the operating system's real facts", async () => {
    const facts = {};
    for (const name of ["platform", "arch", "exe_extension", "family", "hostname", "locale", "os_type", "version"]) {
      facts[name] = (await session.invoke(`plugin:os|${name}`)).ok;
    }
    assert.deepEqual(facts, {
      platform: "linux",
      arch: machine(),
      exe_extension: "",
      family: "unix",
      hostname: hostname(),
      locale: "de-DE",
      os_type: "linux",
      version: osReleaseVersion(),
    });
    assert.deepEqual(await session.execute("return window.__KELU_OS__"), {
      eol: "\n",
      os_type: "linux",
      platform: "linux",
      family: "unix",
      version: osReleaseVersion(),
      arch: machine(),
      exe_extension: "",
    });
  });

  test("hands an allowed URL to the system's handler as one argument", async () => {
    const marker = join(setup.home.dir, "ran");
    const url = `https://example.test/a;touch%20${marker};b?q=$(touch ${marker})&r=\`touch ${marker}\``;
    assert.deepEqual(await session.invoke("plugin:opener|open_url", { url }), { ok: null });
    await waitFor(() => opener.launches().length === 1, "the handler to start");
    assert.deepEqual(opener.launches(), [[url]]);
    assert.equal(existsSync(marker), false);
  });

  test("refuses URLs outside the opener's scope", async () => {
    for (const url of ["file:///etc/passwd", "javascript:alert(1)", "ftp://example.test/f"]) {
      assert.deepEqual(await session.invoke("plugin:opener|open_url", { url }), {
        error: `Not allowed to open url ${url}`,
      });
    }
  });

  test("opens new-window links and window.open in the system's handler", async () => {
    const before = opener.launches().length;
    await session.execute(`
      const link = document.createElement("a");
      link.href = "https://example.test/blank";
      link.target = "_blank";
      link.textContent = "shop";
      document.body.appendChild(link);
      link.click();
      const cancelled = document.createElement("a");
      cancelled.href = "https://example.test/cancelled";
      cancelled.target = "_blank";
      cancelled.addEventListener("click", (event) => event.preventDefault());
      document.body.appendChild(cancelled);
      cancelled.click();
      const button = document.createElement("button");
      button.id = "kelu-test-open";
      button.textContent = "open";
      button.style.cssText = "position:fixed;top:0;left:0;width:120px;height:40px;z-index:2147483647";
      button.addEventListener("click", () => window.open("https://example.test/opened"));
      document.body.appendChild(button);
      return null;`);
    await session.click("#kelu-test-open");
    await waitFor(() => opener.launches().length === before + 2, "two handler starts");
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(
      opener.launches().slice(before).sort(),
      [["https://example.test/blank"], ["https://example.test/opened"]],
    );
    assert.equal(await session.execute("return window.location.pathname"), "/login/qr");
  });

  test("asks its questions in native dialogs, closing one answering no", async () => {
    const answer = session.invoke("plugin:dialog|confirm", { message: "Go on?", title: "Kelu test question" });
    await waitFor(() => closeWindowTitled("Kelu test question"), "the question's dialog");
    assert.deepEqual(await answer, { ok: false });
  });

  test("routes the page's alert and confirm to native dialogs", async () => {
    // No driver command while a dialog is open: the page's script waits for the dialog.
    await session.execute(`
      window.dialogAnswers = [];
      setTimeout(() => {
        window.alert("Saved");
        window.dialogAnswers.push("alert closed");
        window.dialogAnswers.push(window.confirm("Go on?"));
      }, 0);
      return null;`);
    await waitFor(() => closeWindowTitled("Kelu AI"), "the alert's dialog");
    await new Promise((r) => setTimeout(r, 300));
    await waitFor(() => closeWindowTitled("Kelu AI"), "the confirmation's dialog");
    await waitFor(
      async () => (await session.execute("return window.dialogAnswers")).length === 2,
      "the page's answers",
    );
    assert.deepEqual(await session.execute("return window.dialogAnswers"), ["alert closed", false]);
  });
});

// Runs the secure-store round trip of one program, then a second start that reads the record.
// The keys are the test's own: the page's start-up keeps its tokens beside them.
async function roundTripAndRestart(driver, value) {
  const first = await startSession(driver);
  try {
    assert.deepEqual(await first.invoke("plugin:secure-store|get", { key: "kelu-test-gone" }), { ok: null });
    assert.deepEqual(await first.invoke("plugin:secure-store|delete", { key: "kelu-test-gone" }), { ok: null });
    assert.deepEqual(await first.invoke("plugin:secure-store|set", { key: "kelu-test-kept", value: "replaced" }), { ok: null });
    assert.deepEqual(await first.invoke("plugin:secure-store|set", { key: "kelu-test-kept", value }), { ok: null });
    assert.deepEqual(await first.invoke("plugin:secure-store|set", { key: "kelu-test-gone", value: "gone" }), { ok: null });
    assert.deepEqual(await first.invoke("plugin:secure-store|delete", { key: "kelu-test-gone" }), { ok: null });
    assert.deepEqual(await first.invoke("plugin:secure-store|get", { key: "kelu-test-kept" }), { ok: value });
    assert.deepEqual(await first.invoke("plugin:secure-store|get", { key: "kelu-test-gone" }), { ok: null });
  } finally {
    await first.end();
  }
  const second = await startSession(driver);
  try {
    return (await second.invoke("plugin:secure-store|get", { key: "kelu-test-kept" })).ok;
  } finally {
    await second.end();
  }
}

describe("the secure store without a Secret Service", () => {
  let setup;
  before(async () => {
    setup = await driverWith({ DBUS_SESSION_BUS_ADDRESS: `unix:path=/nonexistent/bus` });
  });
  after(() => setup?.stop());

  test("keeps records in memory for the session only, in no file", async () => {
    const value = `memory-secret-${Date.now()}`;
    assert.equal(await roundTripAndRestart(setup.driver, value), null);
    assert.equal(someFileHolds(setup.home.dir, value), false);
  });
});

describe("the secure store in the user's keyring", () => {
  let keyring;
  let setup;
  before(async () => {
    keyring = await startKeyring();
    setup = await driverWith({ DBUS_SESSION_BUS_ADDRESS: keyring.address });
  });
  after(async () => {
    setup?.stop();
    await keyring?.stop();
  });

  test("round-trips and survives a restart, in no plain file", async () => {
    const value = `keyring-secret-${Date.now()}`;
    assert.equal(await roundTripAndRestart(setup.driver, value), value);
    assert.equal(someFileHolds(setup.home.dir, value), false);
    assert.equal(someFileHolds(keyring.home.dir, value), false);
  });
});

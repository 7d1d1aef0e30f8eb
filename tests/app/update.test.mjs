// Self-update of the real program from the stand-in network's update host: a release signed at
// test time with minisign is checked, downloaded with progress and installed over a copy of the
// program; a tampered package, and a package signed as an older release, are refused and leave
// the program as it was; an offer that the user dismisses on the page is dropped by the service.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";
import { after, before, describe, test } from "node:test";

import { binary, programEnv, programPids, scratchDir, startDriver, startSession, startXvfb, waitFor } from "../../tools/driver/harness.mjs";
import { startLocalnet } from "../../tools/driver/localnet.mjs";
import { programCopy } from "./program_copy.mjs";
import { appVersion } from "../../tools/version.mjs";

const sha256 = (file) => createHash("sha256").update(readFileSync(file)).digest("hex");

let xvfb, home, net, env, driver, keys;

// A minisign key pair and the signature of a file, made here; no key is kept anywhere else.
function makeKeys(dir) {
  mkdirSync(dir, { recursive: true });
  const pub = join(dir, "key.pub");
  const sec = join(dir, "key.sec");
  execFileSync("minisign", ["-G", "-W", "-p", pub, "-s", sec], { stdio: "ignore" });
  return {
    publicKey: Buffer.from(readFileSync(pub)).toString("base64"),
    // The trusted comment names the release the package is: its version and platform.
    sign: (file, version = "0.3.0") => {
      const comment = `timestamp:0\tfile:${basename(file)}\tversion:${version}\tplatform:linux-x86_64`;
      execFileSync("minisign", ["-S", "-s", sec, "-m", file, "-x", `${file}.minisig`, "-t", comment], {
        stdio: "ignore",
      });
      return readFileSync(`${file}.minisig`).toString("base64");
    },
  };
}

// The package of version 0.3.0: a tar.gz holding a stand-in program that tells its version and,
// when started with arguments (as a restart starts it), writes them beside itself.
function makePackage(dir) {
  const content = join(dir, "content");
  mkdirSync(content, { recursive: true });
  writeFileSync(
    join(content, "KELU_AI"),
    // Started with arguments (by a restart), it goes on as the real program, which takes the
    // single instance over from the one that started it.
    `#!/bin/sh\necho "Kelu AI 0.3.0"\n[ "$#" -gt 0 ] || exit 0\necho "$@" > "$0.started"\nexec "${binary}" "$@"\n`,
    { mode: 0o755 },
  );
  const file = join(dir, "kelu-ai_0.3.0_linux-x86_64.tar.gz");
  execFileSync("tar", ["-czf", file, "-C", content, "KELU_AI"]);
  return file;
}

before(async () => {
  xvfb = await startXvfb();
  home = scratchDir();
  net = await startLocalnet();
  keys = makeKeys(join(home.dir, "keys"));
  const settingsFile = join(home.dir, "settings.json");
  writeFileSync(settingsFile, JSON.stringify({ ...net.settings, update: { ...net.settings.update, pubkey: keys.publicKey } }));
  env = programEnv(xvfb.display, home.dir, { KELU_AI_SETTINGS: settingsFile });
  driver = await startDriver(env);
});

after(async () => {
  driver?.stop();
  await net?.stop();
  xvfb?.stop();
  home?.remove();
});

// Offers `packageBytes` under the signature of `signedFile`.
async function offer(packageBytes, signature) {
  await net.control("POST", "update", {
    package_base64: packageBytes.toString("base64"),
    package_name: "kelu-ai_0.3.0_linux-x86_64.tar.gz",
    release: { version: "0.3.0", notes: "\nFaster jobs\n", signature },
  });
}

// The page's view of a download: the events it receives, collected in the page.
const collectDownloadEvents = `
  const done = arguments[arguments.length - 1];
  window.__downloadEvents = [];
  window.__KELU_IPC__.listen("updater://download", (e) => window.__downloadEvents.push(e.payload))
    .then(() => done(true), (error) => done({ error }));`;

describe("self-update", () => {
  test("a tampered package is refused and the program is untouched", async () => {
    const packageFile = makePackage(join(home.dir, "tampered"));
    const signature = keys.sign(packageFile);
    const tampered = Buffer.from(readFileSync(packageFile));
    tampered[tampered.length - 10] ^= 0xff;
    await offer(tampered, signature);
    const copy = programCopy(join(home.dir, "tampered"));
    const before = sha256(copy.program);
    const session = await startSession(driver, { binary: copy.launcher });
    try {
      const checked = await session.invoke("plugin:updater|check");
      assert.equal(checked.ok.version, "0.3.0");
      assert.deepEqual(await session.invoke("plugin:updater|download", { rid: checked.ok.rid }), {
        error: "Failed to verify the update: the update signature does not match the package",
      });
      assert.deepEqual(await session.invoke("plugin:updater|install", { rid: checked.ok.rid }), {
        error: "the update has not been downloaded",
      });
      assert.equal(sha256(copy.program), before);
      // Still the running program: it answers.
      assert.deepEqual(await session.invoke("plugin:app|version"), { ok: appVersion });
    } finally {
      await session.end();
    }
  });
  test("an older signed release offered as a newer one is refused and the program is untouched", async () => {
    const packageFile = makePackage(join(home.dir, "rolled-back"));
    await offer(readFileSync(packageFile), keys.sign(packageFile, "0.1.0"));
    const copy = programCopy(join(home.dir, "rolled-back"));
    const before = sha256(copy.program);
    const session = await startSession(driver, { binary: copy.launcher });
    try {
      const checked = await session.invoke("plugin:updater|check");
      assert.equal(checked.ok.version, "0.3.0");
      assert.deepEqual(await session.invoke("plugin:updater|download_and_install", { rid: checked.ok.rid }), {
        error: "Failed to verify the update: the update package is signed for version 0.1.0, not 0.3.0",
      });
      assert.equal(sha256(copy.program), before);
    } finally {
      await session.end();
    }
  });
  test("an offer dismissed in the page's update dialog is dropped by the service", async () => {
    const packageFile = makePackage(join(home.dir, "dismissed"));
    await offer(readFileSync(packageFile), keys.sign(packageFile));
    const session = await startSession(driver);
    try {
      const title = () => session.execute('return document.querySelector("#update-dialog-title")?.textContent ?? null');
      await waitFor(async () => (await title()) === "New version available 0.3.0", "the page's update dialog", 60000);
      // The service answers every check of the same release with the offer the page holds.
      const { rid } = (await session.invoke("plugin:updater|check")).ok;
      await waitFor(async () => {
        const later = await session.execute(
          `return [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent === "Later") ?? null`,
        );
        return later !== null && session.tryClick(Object.values(later)[0]);
      }, "the dialog's Later button to take a click");
      await waitFor(async () => (await title()) === null, "the dialog to close");
      // The page closed the offer: a command naming it finds none.
      await waitFor(
        async () => (await session.invoke("plugin:updater|install", { rid })).error === `resource id ${rid} is invalid`,
        `the offer ${rid} to be gone`,
      );
    } finally {
      await session.end();
    }
  });
  test("a signed release is checked, downloaded with progress, installed and restarted into", async () => {
    const packageFile = makePackage(join(home.dir, "good"));
    const packageBytes = readFileSync(packageFile);
    await offer(packageBytes, keys.sign(packageFile));
    const copy = programCopy(join(home.dir, "good"));
    const session = await startSession(driver, { binary: copy.launcher });
    try {
      const checked = await session.invoke("plugin:updater|check");
      assert.equal(checked.ok.available, true);
      assert.equal(checked.ok.currentVersion, appVersion);
      assert.equal(checked.ok.version, "0.3.0");
      assert.equal(checked.ok.body, "\nFaster jobs\n");
      const manifestRequest = (await net.records()).find((r) => r.service === "update" && r.path.endsWith("version.json"));
      assert.ok(manifestRequest.headers.some(([name, value]) => name.toLowerCase() === "accept" && value === "application/json"));

      assert.equal(await session.executeAsync(collectDownloadEvents), true);
      assert.deepEqual(await session.invoke("plugin:updater|download", { rid: checked.ok.rid }), { ok: null });
      const events = await session.execute("return window.__downloadEvents");
      assert.equal(events[0].event, "Started");
      assert.equal(events[0].data.contentLength, packageBytes.length);
      const progress = events.filter((e) => e.event === "Progress");
      assert.equal(progress.reduce((sum, e) => sum + e.data.chunkLength, 0), packageBytes.length);
      assert.equal(events.at(-1).event, "Finished");
      assert.ok(events.every((e) => e.rid === checked.ok.rid));

      assert.deepEqual(await session.invoke("plugin:updater|install", { rid: checked.ok.rid }), { ok: null });
      // The program's file is the new version now.
      assert.equal(execFileSync(copy.program, { encoding: "utf8" }), "Kelu AI 0.3.0\n");

      // Restart starts the new version with the launch's arguments and ends this one with 0. The
      // driver may answer the script of the ending program with an error, or not at all.
      session
        .execute("window.__KELU_IPC__.invoke('plugin:process|restart'); return null")
        .catch(() => undefined);
      await waitFor(() => existsSync(`${copy.program}.started`), "the new version to start");
      assert.match(readFileSync(`${copy.program}.started`, "utf8"), /--automation/);
      await waitFor(() => copy.exitCode() !== null, "the old version to end", 60000);
      assert.equal(copy.exitCode(), 0);
    } finally {
      for (const successor of programPids(env)) process.kill(successor);
      // Nothing may be left running; the session of an ended program may not answer.
      await Promise.race([session.end().catch(() => undefined), new Promise((r) => setTimeout(r, 20000))]);
    }
  });

});

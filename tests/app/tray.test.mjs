// The tray icon of the real program as a desktop panel sees it: run under its own session bus
// (dbus-run-session) beside a StatusNotifier watcher stand-in, the item registers, its menu holds
// the page's entries, their clicks reach the page, and Quit ends the program with 0.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { statSync, existsSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { after, before, describe, test } from "node:test";

import { binary, programEnv, scratchDir, sourceDir, startDriver, startSession, startXvfb, waitFor } from "../../tools/driver/harness.mjs";
import { startLocalnet } from "../../tools/driver/localnet.mjs";
import { programCopy } from "./program_copy.mjs";

const itemId = "com.zorvane.tovak.desktop-main";

// The watcher stand-in: its records arrive in order; `ask` sends one command and awaits its
// answer (the next record that is no registration).
function startWatcher() {
  // Debian's own interpreter, which has its D-Bus and GLib bindings.
  const child = spawn("/usr/bin/python3", [join(sourceDir, "tests/app/status_notifier_watcher.py")], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const records = [];
  createInterface({ input: child.stdout }).on("line", (line) => records.push(JSON.parse(line)));
  return {
    records,
    ready: () => waitFor(() => records.some((r) => r.ready), "the watcher to own its name"),
    ask: async (command) => {
      const from = records.length;
      child.stdin.write(`${JSON.stringify(command)}\n`);
      const answer = await waitFor(
        () => records.slice(from).find((r) => !r.registered),
        `the watcher's answer to ${JSON.stringify(command)}`,
      );
      records.splice(records.indexOf(answer), 1);
      if (answer.error) throw new Error(answer.error);
      return answer;
    },
    stop: () => child.kill(),
  };
}

let xvfb, home, net, watcher, env, driver;

before(async () => {
  assert.ok(process.env.DBUS_SESSION_BUS_ADDRESS, "run under dbus-run-session");
  xvfb = await startXvfb();
  home = scratchDir();
  net = await startLocalnet();
  watcher = startWatcher();
  await watcher.ready();
  env = programEnv(xvfb.display, home.dir, {
    DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS,
    KELU_AI_SETTINGS: net.settingsFile,
    LANG: "de_DE.UTF-8",
  });
  driver = await startDriver(env);
});

after(async () => {
  driver?.stop();
  watcher?.stop();
  await net?.stop();
  xvfb?.stop();
  home?.remove();
});

const germanMenu = [
  ["standard", "Fenster anzeigen"],
  ["standard", "Nach Updates suchen"],
  ["separator", ""],
  ["standard", "Beenden"],
];

describe("the tray icon", () => {
  test("registers with the page's menu in its language; its entries work; Quit ends with 0", async () => {
    const copy = programCopy(home.dir);
    const session = await startSession(driver, { binary: copy.launcher });
    const visible = async () => (await session.invoke("plugin:window|is_visible")).ok;

    // The page makes its tray icon at start (and again once its language is settled).
    let described;
    await waitFor(async () => {
      const registered = watcher.records.filter((r) => r.registered).at(-1);
      if (!registered) return false;
      described = { service: registered.registered.service, ...(await watcher.ask({ describe: registered.registered.service })) };
      return JSON.stringify(described.menu.map((e) => [e.type, e.label])) === JSON.stringify(germanMenu);
    }, "the tray item with its German menu");
    const { service, item } = described;
    assert.equal(item.Id, itemId);
    assert.equal(item.Title, "Kelu AI");
    assert.equal(item.Status, "Active");
    // The icon picture lies in a folder of the program's own, readable by its user only.
    const folder = item.IconThemePath;
    assert.ok(folder.startsWith(home.dir), folder);
    assert.equal(statSync(folder).mode & 0o777, 0o700);
    assert.ok(existsSync(join(folder, `${item.IconName}.png`)));

    // "Show window" and the panel's secondary activation, which stands in for a plain click,
    // bring the hidden window back.
    await waitFor(visible, "the page to show its window");
    for (const gesture of [{ click: [service, "Fenster anzeigen"] }, { secondary: service }]) {
      await session.invoke("plugin:window|hide");
      assert.equal(await visible(), false);
      await watcher.ask(gesture);
      await waitFor(visible, `the window to come back after ${JSON.stringify(gesture)}`);
    }

    // With the icon in the tray, a later launch only asks for the focus: the hidden window
    // stays hidden.
    await session.invoke("plugin:window|hide");
    const later = spawn(binary, [], { env, stdio: "ignore" });
    assert.equal(await new Promise((resolve) => later.on("exit", resolve)), 0);
    assert.equal(await visible(), false);

    await watcher.ask({ click: [service, "Beenden"] });
    await waitFor(() => copy.exitCode() !== null, "the program to end");
    assert.equal(copy.exitCode(), 0);
    await session.end().catch(() => {});
  });
});

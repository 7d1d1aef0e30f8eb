// The tray icon of the real program as a desktop panel sees it: run under its own session bus
// (dbus-run-session) beside a StatusNotifier watcher stand-in, the item registers, its menu holds
// the page's entries, their clicks reach the page, and Quit ends the program with 0.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { statSync, existsSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { after, before, describe, test } from "node:test";

import { programEnv, scratchDir, sourceDir, startDriver, startSession, startXvfb, waitFor } from "./harness.mjs";
import { programCopy } from "./program_copy.mjs";

const itemId = "com.zorvane.tovak.desktop-main";

// The watcher stand-in: its records arrive in order; `ask` sends one command and awaits its answer.
function startWatcher() {
  // Debian's own interpreter, which has its D-Bus and GLib bindings.
  const child = spawn("/usr/bin/python3", [join(sourceDir, "tests/app/status_notifier_watcher.py")], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const records = [];
  const waiting = [];
  createInterface({ input: child.stdout }).on("line", (line) => {
    const record = JSON.parse(line);
    records.push(record);
    for (const w of waiting.splice(0)) w();
  });
  const next = async (index, what) => {
    await waitFor(() => records.length > index, what);
    return records[index];
  };
  let read = 0;
  return {
    records,
    ready: () => waitFor(() => records.some((r) => r.ready), "the watcher to own its name"),
    ask: async (command) => {
      read = records.length;
      child.stdin.write(`${JSON.stringify(command)}\n`);
      const answer = await next(read, `the watcher's answer to ${JSON.stringify(command)}`);
      if (answer.error) throw new Error(answer.error);
      return answer;
    },
    stop: () => child.kill(),
  };
}

let xvfb, home, watcher, driver;

before(async () => {
  assert.ok(process.env.DBUS_SESSION_BUS_ADDRESS, "run under dbus-run-session");
  xvfb = await startXvfb();
  home = scratchDir();
  watcher = startWatcher();
  await watcher.ready();
  driver = await startDriver(
    programEnv(xvfb.display, home.dir, { DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS }),
  );
});

after(() => {
  driver?.stop();
  watcher?.stop();
  xvfb?.stop();
  home?.remove();
});

// Builds the tray as the page does: its menu, then the icon with the default window icon.
const makeTray = `
  const done = arguments[arguments.length - 1];
  const ipc = window.__KELU_IPC__;
  (async () => {
    window.__menuEvents = [];
    await ipc.listen("menu://event", (e) => window.__menuEvents.push(e.payload));
    const menu = await ipc.invoke("plugin:menu|new", { kind: "Menu", options: { items: [
      { id: "show_window", text: "Show window" },
      { id: "check_for_updates", text: "Check for updates" },
      { item: "Separator" },
      { item: "Quit", text: "Quit" },
    ] } });
    const icon = await ipc.invoke("plugin:app|default_window_icon");
    const old = await ipc.invoke("plugin:tray|get_by_id", { id: "main" });
    if (old !== null) await ipc.invoke("plugin:resources|close", { rid: old });
    const tray = await ipc.invoke("plugin:tray|new", { options: {
      id: "main", icon, title: "Kelu AI", tooltip: "Kelu AI", menu, showMenuOnLeftClick: false } });
    return { tray, found: await ipc.invoke("plugin:tray|get_by_id", { id: "main" }) };
  })().then(done, (error) => done({ error }));`;

describe("the tray icon", () => {
  test("registers with its menu; clicks reach the page; Quit ends the program with 0", async () => {
    const copy = programCopy(home.dir);
    const session = await startSession(driver, { binary: copy.launcher });
    const made = await session.executeAsync(makeTray);
    assert.equal(made.error, undefined, made.error);
    assert.equal(made.found, made.tray);

    const registered = await waitFor(
      () => watcher.records.find((r) => r.registered),
      "the tray item to register with the watcher",
    );
    const service = registered.registered.service;
    const { item, menu } = await watcher.ask({ describe: service });
    assert.equal(item.Id, itemId);
    assert.equal(item.Title, "Kelu AI");
    assert.equal(item.Status, "Active");
    // The icon picture lies in a folder of the program's own, readable by its user only.
    const folder = item.IconThemePath;
    assert.ok(folder.startsWith(home.dir), folder);
    assert.equal(statSync(folder).mode & 0o777, 0o700);
    assert.ok(existsSync(join(folder, `${item.IconName}.png`)));
    assert.deepEqual(
      menu.map((e) => [e.type, e.label]),
      [
        ["standard", "Show window"],
        ["standard", "Check for updates"],
        ["separator", ""],
        ["standard", "Quit"],
      ],
    );

    await watcher.ask({ click: [service, "Check for updates"] });
    await waitFor(async () => (await session.execute("return window.__menuEvents")).length === 1, "the menu event");
    // The panel's secondary activation stands in for a plain click: the first item, "Show window".
    await watcher.ask({ secondary: service });
    await waitFor(async () => (await session.execute("return window.__menuEvents")).length === 2, "the second event");
    assert.deepEqual(await session.execute("return window.__menuEvents"), [
      { id: "check_for_updates" },
      { id: "show_window" },
    ]);

    await watcher.ask({ click: [service, "Quit"] });
    await waitFor(() => copy.exitCode() !== null, "the program to end");
    assert.equal(copy.exitCode(), 0);
    await session.end().catch(() => {});
  });
});

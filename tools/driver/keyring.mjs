// A user's keyring for the program: a session bus of its own with gnome-keyring's Secret Service.

import { spawn } from "node:child_process";
import { join } from "node:path";
import { createInterface } from "node:readline";

import { scratchDir, waitFor } from "./harness.mjs";

// A session bus of its own (dbus-run-session) with gnome-keyring's Secret Service on it, its
// login keyring unlocked with a password, in a home folder of its own.
export async function startKeyring() {
  const home = scratchDir();
  const env = {
    PATH: process.env.PATH,
    HOME: home.dir,
    XDG_DATA_HOME: join(home.dir, "data"),
    XDG_RUNTIME_DIR: home.dir,
  };
  const child = spawn(
    "dbus-run-session",
    [
      "--",
      "sh",
      "-c",
      'echo "$$ $DBUS_SESSION_BUS_ADDRESS"; exec gnome-keyring-daemon --foreground --unlock --components=secrets',
    ],
    { env, stdio: ["pipe", "pipe", "ignore"] },
  );
  child.stdin.end("keyring-test-password");
  const [pid, address] = await new Promise((resolveLine, reject) => {
    child.once("exit", (code) => reject(new Error(`dbus-run-session exited with ${code}`)));
    createInterface({ input: child.stdout }).once("line", (line) => resolveLine(line.split(" ")));
  });
  const owned = () =>
    new Promise((r) => {
      const check = spawn(
        "dbus-send",
        [
          "--session",
          "--print-reply",
          "--dest=org.freedesktop.DBus",
          "/org/freedesktop/DBus",
          "org.freedesktop.DBus.NameHasOwner",
          "string:org.freedesktop.secrets",
        ],
        {
          env: { ...env, DBUS_SESSION_BUS_ADDRESS: address },
          stdio: ["ignore", "pipe", "ignore"],
        },
      );
      let out = "";
      check.stdout.on("data", (c) => (out += c));
      check.on("exit", () => r(out.includes("boolean true")));
    });
  await waitFor(owned, "gnome-keyring on the session bus");
  return {
    address,
    home,
    stop: async () => {
      const ended = new Promise((r) => (child.exitCode === null ? child.once("exit", r) : r()));
      process.kill(Number(pid), "SIGTERM");
      await ended;
      home.remove();
    },
  };
}

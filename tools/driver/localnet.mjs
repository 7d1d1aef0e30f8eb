// The local stand-in network for app tests: its own process on free loopback ports, and a
// settings file that points the program at it.

import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";

import { localnetSettings, sourceDir } from "./harness.mjs";

const run = join(sourceDir, "tools/localnet/run");
const startupLimitMs = 20000;

// The settings members that name a server of the stand-in, by its "localnet <service>" name.
const servedMembers = {
  backend: "KELU_AI_BASE_URL",
  account: "ACCOUNT_BASE_URL",
  appSocket: "APP_SOCKET_URL",
  jobSocket: "JOB_LOG_SOCKET_URL",
};

function launch(settingsFile, registry) {
  const args = ["--settings", settingsFile];
  if (registry) args.push("--registry", registry);
  const child = spawn(run, args, { stdio: ["ignore", "pipe", "inherit"] });
  const urls = {};
  const lines = createInterface({ input: child.stdout });
  return new Promise((resolveUrls, reject) => {
    const timer = setTimeout(() => reject(new Error("localnet did not start in time")), startupLimitMs);
    child.once("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`localnet exited with ${code}`));
    });
    lines.on("line", (line) => {
      const [word, name, url] = line.split(" ");
      if (word !== "localnet") return;
      if (name === "ready") {
        clearTimeout(timer);
        resolveUrls({ child, urls });
      } else if (name && url) {
        urls[name] = url;
      }
    });
  });
}

// Starts the stand-in; `registry` (host:port) is where its catalogue's images live.
export async function startLocalnet({ registry } = {}) {
  const dir = mkdtempSync(join(tmpdir(), "kelu-app-localnet-"));
  const settings = JSON.parse(readFileSync(localnetSettings, "utf8"));
  const updatePath = new URL(settings.update.endpoint).pathname;
  for (const member of Object.values(servedMembers)) settings.env[member] = "http://127.0.0.1:0";
  settings.update.endpoint = `http://127.0.0.1:0${updatePath}`;
  const serverFile = join(dir, "localnet-settings.json");
  writeFileSync(serverFile, JSON.stringify(settings));
  const { child, urls } = await launch(serverFile, registry);

  for (const [name, member] of Object.entries(servedMembers)) settings.env[member] = urls[name];
  settings.update.endpoint = `${urls.update}${updatePath}`;
  const settingsFile = join(dir, "settings.json");
  writeFileSync(settingsFile, JSON.stringify(settings, null, 2));

  const control = async (method, path, body) => {
    const answer = await fetch(`${urls.backend}/_control/${path}`, {
      method,
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!answer.ok) throw new Error(`control ${path}: ${answer.status} ${await answer.text()}`);
    return answer.json();
  };

  return {
    urls,
    settings,
    // The file to give the program as KELU_AI_SETTINGS.
    settingsFile,
    control,
    state: () => control("GET", "state"),
    records: async (since = 0) => (await control("GET", `records?since=${since}`)).records,
    stop: async () => {
      if (child.exitCode === null) {
        const exited = new Promise((r) => child.once("exit", r));
        child.kill("SIGTERM");
        await exited;
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

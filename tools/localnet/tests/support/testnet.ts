// A stand-in network on free loopback ports, started from a temporary copy of the repo's settings.
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { startLocalnet, type Localnet } from "../../src/localnet.ts";
import { loadSettings, type Settings } from "../../src/settings.ts";
import { request, type Reply } from "./http.ts";

const REPO_SETTINGS = fileURLToPath(new URL("../../../../settings/localnet.json", import.meta.url));
const SOCKET_AND_HTTP_URLS = ["APP_SOCKET_URL", "JOB_LOG_SOCKET_URL", "KELU_AI_BASE_URL", "ACCOUNT_BASE_URL"];

/** Writes the repo's settings with every served address on port 0 of 127.0.0.1; answers the file. */
export function freePortSettingsFile(): string {
  const settings = JSON.parse(readFileSync(REPO_SETTINGS, "utf8"));
  for (const key of SOCKET_AND_HTTP_URLS) settings.env[key] = "http://127.0.0.1:0";
  const manifestPath = new URL(settings.update.endpoint).pathname;
  settings.update.endpoint = `http://127.0.0.1:0${manifestPath}`;
  const file = join(mkdtempSync(join(tmpdir(), "localnet-test-")), "settings.json");
  writeFileSync(file, JSON.stringify(settings));
  return file;
}

export interface TestNet {
  net: Localnet;
  settings: Settings;
  control(method: "GET" | "POST", path: string, body?: unknown): Promise<Reply>;
}

export async function startTestNet(): Promise<TestNet> {
  const settings = loadSettings(freePortSettingsFile());
  const net = await startLocalnet(settings, { registry: "127.0.0.1:5000" });
  return {
    net,
    settings,
    control: (method, path, body) =>
      request(`${net.urls.backend}/_control/${path}`, {
        method,
        headers: [["Content-Type", "application/json"]],
        ...(body === undefined ? {} : { body: JSON.stringify(body) }),
      }),
  };
}

/** Resolves with `promise`, or rejects when it takes longer than `ms`. */
export function within<T>(promise: Promise<T>, ms: number, what: string): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: nothing after ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

/** Reads `read` until `done` holds of its answer, within a bounded wait; answers the last reading. */
export async function eventually<T>(read: () => Promise<T>, done: (value: T) => boolean, ms = 5000): Promise<T> {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await read();
    if (done(value) || Date.now() > deadline) return value;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// The local stand-in network, started as its own process on free loopback ports.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import type { EnvConfig } from "../../core/env-config.ts";

// Plain paths: under jsdom the global URL is not the one node:url expects.
const REPO = join(dirname(fileURLToPath(import.meta.url)), "../../..");
const RUN = join(REPO, "tools/localnet/run");
const REPO_SETTINGS = join(REPO, "settings/localnet.json");
const STARTUP_LIMIT_MS = 20_000;

/** What the native side puts into `window.config` beside the settings file's addresses. */
export const ACCOUNT_SERVICE_NAME = "PLIMSO-FLUTTER-APP-PRO-VDHS";

/** The stand-in's servers, as its "localnet <service> <address>" lines name them. */
export type LocalnetUrls = Record<"backend" | "account" | "appSocket" | "jobSocket" | "update", string>;

export interface RecordEntry {
  seq: number;
  /** When it arrived, ISO 8601. */
  at: string;
  service: string;
  method: string;
  path: string;
  headers: [string, string][];
  body: string | null;
  form?: unknown;
  verdict: { accepted: boolean; status?: number; reason?: string };
}

interface SettingsFile {
  env: Record<string, string>;
  signing_keys: { KELU_AI: { PRODUCTION: string } };
  client_identifier: string;
  update: { endpoint: string };
}

export class Localnet {
  private constructor(
    private process: ChildProcess,
    readonly urls: LocalnetUrls,
    private readonly settings: SettingsFile,
  ) {}

  /** Starts the stand-in with every address of the repo's settings on a free port. */
  static async start(): Promise<Localnet> {
    const settings = JSON.parse(readFileSync(REPO_SETTINGS, "utf8")) as SettingsFile;
    for (const key of ["APP_SOCKET_URL", "JOB_LOG_SOCKET_URL", "KELU_AI_BASE_URL", "ACCOUNT_BASE_URL"]) {
      settings.env[key] = "http://127.0.0.1:0";
    }
    settings.update.endpoint = `http://127.0.0.1:0${new URL(settings.update.endpoint).pathname}`;
    const { child, urls } = await launch(settings);
    settings.env.KELU_AI_BASE_URL = urls.backend;
    settings.env.ACCOUNT_BASE_URL = urls.account;
    settings.env.APP_SOCKET_URL = urls.appSocket;
    settings.env.JOB_LOG_SOCKET_URL = urls.jobSocket;
    settings.update.endpoint = `${urls.update}${new URL(settings.update.endpoint).pathname}`;
    return new Localnet(child, urls, settings);
  }

  get signingKey(): string {
    return this.settings.signing_keys.KELU_AI.PRODUCTION;
  }

  get clientIdentifier(): string {
    return this.settings.client_identifier;
  }

  /** The configuration the native side hands to the page for this network. */
  get envConfig(): EnvConfig {
    const env = this.settings.env;
    return {
      APP_SOCKET_URL: env.APP_SOCKET_URL!,
      APP_SOCKET_USERNAME: env.APP_SOCKET_USERNAME!,
      APP_SOCKET_PASSWORD: env.APP_SOCKET_PASSWORD!,
      ACCOUNT_SERVICE_NAME,
      KELU_AI_API_KEY: env.KELU_AI_API_KEY!,
      ENV: "PRODUCTION",
      JOB_LOG_SOCKET_URL: env.JOB_LOG_SOCKET_URL!,
      JOB_LOG_SOCKET_USERNAME: env.JOB_LOG_SOCKET_USERNAME!,
      JOB_LOG_SOCKET_PASSWORD: env.JOB_LOG_SOCKET_PASSWORD!,
      KELU_AI_BASE_URL: env.KELU_AI_BASE_URL!,
      ACCOUNT_BASE_URL: env.ACCOUNT_BASE_URL!,
      WEBSITE_BUY_NODE_URL: env.WEBSITE_BUY_NODE_URL!,
      ACCOUNT_LOGIN_BASE_URL: env.ACCOUNT_LOGIN_BASE_URL!,
    };
  }

  /** Calls the control API; answers the parsed body, or throws on a status other than 200. */
  async control<T>(method: "GET" | "POST", path: string, body?: unknown): Promise<T> {
    const answer = await fetch(`${this.urls.backend}/_control/${path}`, {
      method,
      headers: { "Content-Type": "application/json" },
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    });
    if (!answer.ok) throw new Error(`control ${path}: ${answer.status} ${await answer.text()}`);
    return (await answer.json()) as T;
  }

  /** What the stand-in received after record `since`, of one service or of all. */
  async records(since = 0, service?: string): Promise<RecordEntry[]> {
    const { records } = await this.control<{ records: RecordEntry[] }>("GET", `records?since=${since}`);
    return service === undefined ? records : records.filter((entry) => entry.service === service);
  }

  /** The sequence number of the last record, to read only what follows. */
  async mark(): Promise<number> {
    return (await this.records()).at(-1)?.seq ?? 0;
  }

  /** A member session token of this network. */
  async memberToken(): Promise<string> {
    return (await this.control<{ accessToken: string }>("POST", "qr-login", {})).accessToken;
  }

  async stop(): Promise<void> {
    const child = this.process;
    if (child.exitCode !== null) return;
    const exited = new Promise((resolve) => child.once("exit", resolve));
    child.kill("SIGTERM");
    await exited;
  }

  /** Starts a stopped stand-in again on the same addresses, with a new, empty state. */
  async startAgain(): Promise<void> {
    this.process = (await launch(this.settings)).child;
  }
}

async function launch(settings: SettingsFile): Promise<{ child: ChildProcess; urls: LocalnetUrls }> {
  const file = join(mkdtempSync(join(tmpdir(), "page-localnet-")), "settings.json");
  writeFileSync(file, JSON.stringify(settings));
  const child = spawn(RUN, ["--settings", file], { stdio: ["ignore", "pipe", "inherit"] });
  const urls: Partial<LocalnetUrls> = {};
  const lines = createInterface({ input: child.stdout! });
  const ready = new Promise<void>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("localnet did not start in time")), STARTUP_LIMIT_MS);
    child.once("exit", (code) => reject(new Error(`localnet exited with ${code}`)));
    lines.on("line", (line) => {
      const [word, name, url] = line.split(" ");
      if (word !== "localnet") return;
      if (name === "ready") {
        clearTimeout(timer);
        resolve();
      } else if (name !== undefined && url !== undefined) {
        urls[name as keyof LocalnetUrls] = url;
      }
    });
  });
  await ready;
  return { child, urls: urls as LocalnetUrls };
}

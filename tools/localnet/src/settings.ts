// Reads the settings file that the app and the stand-in share: addresses, socket accounts, keys.
import { readFileSync } from "node:fs";
import { isNonEmptyText, isRecord, parseJson, type JsonRecord } from "./shape.ts";

export interface Address {
  host: string;
  port: number;
}

export interface Settings {
  apiKey: string;
  clientIdentifier: string;
  backend: Address;
  account: Address;
  appSocket: Address & { username: string; password: string };
  jobSocket: Address & { username: string; password: string };
  update: Address & { manifestPath: string };
  signingKeys: { kelu: string; account: string };
}

const LOOPBACK_HOSTS = /^(127(\.\d{1,3}){3}|localhost|\[::1\])$/;

export class SettingsError extends Error {
  override name = "SettingsError";
}

export function loadSettings(file: string): Settings {
  let text: string;
  try {
    text = readFileSync(file, "utf8");
  } catch (error) {
    throw new SettingsError(`${file}: cannot be read (${(error as Error).message})`);
  }
  const root = parseJson(text);
  if (!isRecord(root)) throw new SettingsError(`${file}: not a JSON object`);
  return readSettings(root, file);
}

function readSettings(root: JsonRecord, file: string): Settings {
  const text = (record: unknown, key: string, where: string): string => {
    const value = isRecord(record) ? record[key] : undefined;
    if (!isNonEmptyText(value)) throw new SettingsError(`${file}: ${where}${key} is missing or not a text`);
    return value;
  };
  const address = (key: string): Address => parseAddress(text(root.env, key, "env."), `${file}: env.${key}`);
  const updateEndpoint = new URL(text(root.update, "endpoint", "update."));
  return {
    apiKey: text(root.env, "KELU_AI_API_KEY", "env."),
    clientIdentifier: text(root, "client_identifier", ""),
    backend: address("KELU_AI_BASE_URL"),
    account: address("ACCOUNT_BASE_URL"),
    appSocket: {
      ...address("APP_SOCKET_URL"),
      username: text(root.env, "APP_SOCKET_USERNAME", "env."),
      password: text(root.env, "APP_SOCKET_PASSWORD", "env."),
    },
    jobSocket: {
      ...address("JOB_LOG_SOCKET_URL"),
      username: text(root.env, "JOB_LOG_SOCKET_USERNAME", "env."),
      password: text(root.env, "JOB_LOG_SOCKET_PASSWORD", "env."),
    },
    update: {
      ...parseAddress(updateEndpoint.origin, `${file}: update.endpoint`),
      manifestPath: updateEndpoint.pathname,
    },
    signingKeys: {
      kelu: text(
        isRecord(root.signing_keys) ? root.signing_keys.KELU_AI : undefined,
        "PRODUCTION",
        "signing_keys.KELU_AI.",
      ),
      account: text(
        isRecord(root.signing_keys) ? root.signing_keys.ACCOUNT : undefined,
        "PRODUCTION",
        "signing_keys.ACCOUNT.",
      ),
    },
  };
}

/** The stand-in only ever listens on loopback over plain http. */
function parseAddress(origin: string, where: string): Address {
  let url: URL;
  try {
    url = new URL(origin);
  } catch {
    throw new SettingsError(`${where} is not an address`);
  }
  if (url.protocol !== "http:") throw new SettingsError(`${where} must use http://`);
  if (!LOOPBACK_HOSTS.test(url.hostname)) throw new SettingsError(`${where} must name a loopback host`);
  const host = url.hostname === "[::1]" ? "::1" : url.hostname;
  return { host, port: url.port === "" ? 80 : Number(url.port) };
}

// The page's build settings: values that are not program text, read from the installation's
// settings file when the page is built (KELU_AI_SETTINGS, else the repo's local stand-in settings).
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

export interface PageBuildSettings {
  /** The client identifier sent as "kelu-ai-network" (18 lower-case hex digits). */
  clientIdentifier: string;
  /** The crash-report DSN; empty turns crash reports off. */
  crashReportDsn: string;
}

const LOCALNET_SETTINGS = fileURLToPath(new URL("../settings/localnet.json", import.meta.url));

export function readPageBuildSettings(path = process.env.KELU_AI_SETTINGS || LOCALNET_SETTINGS): PageBuildSettings {
  let settings: { client_identifier?: unknown; crash_report_dsn?: unknown };
  try {
    settings = JSON.parse(readFileSync(path, "utf8"));
  } catch (error) {
    throw new Error(`page build settings: cannot read ${path}: ${(error as Error).message}`);
  }
  const clientIdentifier = settings.client_identifier;
  if (typeof clientIdentifier !== "string" || !/^[0-9a-f]{18}$/.test(clientIdentifier)) {
    throw new Error(`page build settings: ${path}: client_identifier must be 18 lower-case hex digits`);
  }
  const crashReportDsn = settings.crash_report_dsn ?? "";
  if (typeof crashReportDsn !== "string") {
    throw new Error(`page build settings: ${path}: crash_report_dsn must be a text`);
  }
  return { clientIdentifier, crashReportDsn };
}

/** The compile-time constants that carry the settings into the bundle. */
export function pageBuildDefines(settings: PageBuildSettings): Record<string, string> {
  return {
    __KELU_CLIENT_IDENTIFIER__: JSON.stringify(settings.clientIdentifier),
    __KELU_CRASH_REPORT_DSN__: JSON.stringify(settings.crashReportDsn),
  };
}

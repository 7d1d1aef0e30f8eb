// tools/localnet/run [--settings FILE] [--registry HOST:PORT]
import { parseArgs } from "node:util";
import { fileURLToPath } from "node:url";
import { startLocalnet } from "./localnet.ts";
import { SettingsError, loadSettings } from "./settings.ts";

const DEFAULT_SETTINGS = fileURLToPath(new URL("../../../settings/localnet.json", import.meta.url));
const DEFAULT_REGISTRY = "127.0.0.1:5000";

async function main(): Promise<void> {
  const { values } = parseArgs({
    options: {
      settings: { type: "string", default: DEFAULT_SETTINGS },
      registry: { type: "string", default: DEFAULT_REGISTRY },
    },
  });
  const localnet = await startLocalnet(loadSettings(values.settings), { registry: values.registry });
  for (const [name, url] of Object.entries(localnet.urls)) console.log(`localnet ${name} ${url}`);
  console.log("localnet ready");

  let stopping = false;
  const stop = (signal: NodeJS.Signals): void => {
    if (stopping) return;
    stopping = true;
    console.log(`localnet stopping (${signal})`);
    localnet.stop().then(
      () => process.exit(0),
      (error: unknown) => {
        console.error(`localnet: ${String(error)}`);
        process.exit(1);
      },
    );
  };
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
}

main().catch((error: unknown) => {
  console.error(error instanceof SettingsError ? `localnet: ${error.message}` : error);
  process.exit(1);
});

// Builds the page (or a test page beside it) with the page's own Vite configuration.
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";

const WEB = fileURLToPath(new URL("../../../", import.meta.url));

/** Builds into a new temporary folder and answers it; `input` is an HTML entry other than index.html. */
export async function buildPage(input?: string): Promise<string> {
  const outDir = mkdtempSync(join(tmpdir(), "page-build-"));
  await build({
    root: WEB,
    configFile: join(WEB, "vite.config.ts"),
    logLevel: "error",
    build: {
      outDir,
      emptyOutDir: true,
      ...(input === undefined ? {} : { rolldownOptions: { input: join(WEB, input) } }),
    },
  });
  return outDir;
}

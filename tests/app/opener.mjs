// A stand-in for the system's URL handler: a desktop entry that is the default application of
// the http, https, mailto and tel schemes in a test's private XDG folders, whose command
// records the arguments it was started with.

import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const schemes = ["http", "https", "mailto", "tel"];

// Installs the stand-in under `home` (the XDG_DATA_HOME and XDG_CONFIG_HOME of programEnv).
// launches() answers the argument lists of the starts so far, in order.
export function installRecordingOpener(home) {
  const applications = join(home, "data", "applications");
  const config = join(home, "config");
  mkdirSync(applications, { recursive: true });
  mkdirSync(config, { recursive: true });
  const record = join(home, "opener-launches");
  const command = join(home, "record-opener-launch");
  // One line per start: the arguments, JSON-encoded by the stand-in itself.
  writeFileSync(
    command,
    `#!/usr/bin/env node\nrequire("node:fs").appendFileSync(${JSON.stringify(record)}, JSON.stringify(process.argv.slice(2)) + "\\n");\n`,
    { mode: 0o755 },
  );
  writeFileSync(
    join(applications, "kelu-test-opener.desktop"),
    [
      "[Desktop Entry]",
      "Type=Application",
      "Name=Recording opener",
      `Exec=${command} %u`,
      `MimeType=${schemes.map((s) => `x-scheme-handler/${s};`).join("")}`,
      "",
    ].join("\n"),
  );
  writeFileSync(
    join(config, "mimeapps.list"),
    ["[Default Applications]", ...schemes.map((s) => `x-scheme-handler/${s}=kelu-test-opener.desktop`), ""].join("\n"),
  );
  return {
    launches: () =>
      existsSync(record)
        ? readFileSync(record, "utf8").split("\n").filter(Boolean).map((line) => JSON.parse(line))
        : [],
  };
}

// A copy of the built program in a folder of its own, started through a small launcher that
// records the program's exit code beside it: the tests that replace or end the program use it,
// never the built one.

import { chmodSync, copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { binary } from "../../tools/driver/harness.mjs";

export function programCopy(dir) {
  const folder = join(dir, "program");
  mkdirSync(folder, { recursive: true });
  const program = join(folder, "KELU_AI");
  copyFileSync(binary, program);
  chmodSync(program, 0o755);
  const exitFile = join(folder, "exit-code");
  const launcher = join(folder, "launch");
  writeFileSync(
    launcher,
    `#!/bin/sh\n"${program}" "$@"\necho $? > "${exitFile}"\n`,
    { mode: 0o755 },
  );
  return {
    program,
    launcher,
    // The program's exit code once it has ended, else null.
    exitCode: () => (existsSync(exitFile) ? Number(readFileSync(exitFile, "utf8").trim()) : null),
  };
}

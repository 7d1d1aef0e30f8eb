import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, it } from "node:test";
import { request } from "./support/http.ts";
import { freePortSettingsFile, within } from "./support/testnet.ts";

const RUN = fileURLToPath(new URL("../run", import.meta.url));

function start(settingsFile: string) {
  const child = spawn(RUN, ["--settings", settingsFile], { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout.on("data", (chunk: Buffer) => (output += chunk.toString()));
  child.stderr.on("data", (chunk: Buffer) => (output += chunk.toString()));
  const exited = new Promise<number | null>((resolve) => child.on("exit", (code) => resolve(code)));
  return { child, exited, output: () => output };
}

describe("run", () => {
  it("serves on the settings' loopback addresses and stops cleanly on SIGTERM", async () => {
    const run = start(freePortSettingsFile());
    try {
      await within(
        (async () => {
          while (!run.output().includes("localnet ready")) await new Promise((resolve) => setTimeout(resolve, 20));
        })(),
        15_000,
        "localnet ready",
      );
      const backend = /localnet backend (\S+)/.exec(run.output())![1]!;
      assert.match(backend, /^http:\/\/127\.0\.0\.1:\d+$/);
      const state = await request(`${backend}/_control/state`);
      assert.equal(state.json().member.email, "demo@localnet.test");
      run.child.kill("SIGTERM");
      assert.equal(await within(run.exited, 5000, "exit after SIGTERM"), 0);
    } finally {
      run.child.kill("SIGKILL");
    }
  });

  it("refuses settings that name an address off the loopback", async () => {
    const file = freePortSettingsFile();
    const settings = JSON.parse(readFileSync(file, "utf8"));
    settings.env.KELU_AI_BASE_URL = "http://192.0.2.10:47101";
    writeFileSync(file, JSON.stringify(settings));
    const run = start(file);
    assert.equal(await within(run.exited, 15_000, "exit on bad settings"), 1);
    assert.match(run.output(), /env\.KELU_AI_BASE_URL must name a loopback host/);
  });
});

// The real Docker engine and the loopback registry that scripts/docker-engine keeps for the tests,
// and model images of the tests' own: each test run pushes them under a repository no other run
// uses, and removes only those.

import { execFileSync, spawn } from "node:child_process";
import { join } from "node:path";
import { createInterface } from "node:readline";

import { sourceDir } from "./harness.mjs";

const modelImageDir = join(sourceDir, "tests/app/images/model");
const proxyTool = process.env.KELU_ENGINE_PROXY ?? join(sourceDir, "build/tests/engine_proxy_tool");

// The registry as host:port, from scripts/docker-engine's KELU_TEST_REGISTRY.
export function testRegistry() {
  const registry = process.env.KELU_TEST_REGISTRY;
  if (!registry)
    throw new Error("KELU_TEST_REGISTRY is not set: run `scripts/docker-engine up PID` first");
  return registry;
}

// The test proxy in front of the engine: the program's fixed API version is rewritten to the one
// the engine here serves. `address` is its socket; give the program DOCKER_HOST=unix://address.
export function startEngineProxy() {
  const child = spawn(proxyTool, [], { stdio: ["pipe", "pipe", "inherit"] });
  const lines = createInterface({ input: child.stdout });
  const exited = new Promise((r) => child.once("exit", r));
  return new Promise((resolveProxy, reject) => {
    child.once("error", reject);
    exited.then((code) => reject(new Error(`engine_proxy_tool exited with ${code}`)));
    lines.once("line", (line) => {
      const [word, address] = line.split(" ");
      if (word !== "address" || !address)
        return reject(new Error(`engine_proxy_tool said ${line}`));
      resolveProxy({
        address,
        stop: async () => {
          child.stdin.end();
          await exited;
        },
      });
    });
  });
}

export function docker(...args) {
  return execFileSync("docker", args, {
    encoding: "utf8",
    stdio: ["ignore", "pipe", "pipe"],
    env: { ...process.env, DOCKER_BUILDKIT: "0" },
  }).trim();
}

// The ids of the local images, by reference; a reference without an image is left out.
export function localImages() {
  const lines = docker("image", "ls", "--no-trunc", "--format", "{{.Repository}}:{{.Tag}} {{.ID}}");
  return new Map(
    lines
      .split("\n")
      .filter(Boolean)
      .map((line) => line.split(" ")),
  );
}

// Model images in the registry under `kelu-apptest-{pid}-{stem}/model`: one reference per tag,
// pushed but not kept locally, so that installing one really pulls it.
export function pushModelImages(stem, tags) {
  const registry = testRegistry();
  const repository = `${registry}/kelu-apptest-${process.pid}-${stem}/model`;
  const built = `${repository}:build`;
  docker("build", "-q", "-t", built, modelImageDir);
  const references = tags.map((tag) => `${repository}:${tag}`);
  for (const reference of references) {
    docker("tag", built, reference);
    docker("push", "-q", reference);
  }
  removeImages([built, ...references]);
  return { repository, references, remove: () => removeImages([built, ...references]) };
}

// The stand-in's catalogue record of a test model whose image is `dockerName`; it needs little
// of the machine, so any test machine meets its requirements.
export function testModelItem({ id, name, type, dockerName }) {
  return {
    id,
    name,
    dockerName,
    type,
    description: `${name}, a model of the program's tests.`,
    topics: "new",
    icon: "",
    updatedAt: "2025-01-01T00:00:00.000Z",
    totalDownload: 0,
    estimate: { secondPerJob: { from: 5, to: 10 }, keluPerJob: { from: 1, to: 2 } },
    config: {
      cpu: { model: "any" },
      ram: { total: 64 },
      disk: { total: 10 },
      gpu: { vram: { total: 0 } },
    },
  };
}

// Removes the local images of these references that exist; only the tests' own are given here.
export function removeImages(references) {
  const present = localImages();
  const found = references.filter((reference) => present.has(reference));
  if (found.length > 0) docker("image", "rm", ...found);
}

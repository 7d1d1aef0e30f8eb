// The real Docker engine and the loopback registry that scripts/docker-engine keeps for the tests,
// and model images of the tests' own: each test run pushes them under a repository no other run
// uses, and removes only those.

import { execFileSync } from "node:child_process";
import { join } from "node:path";

import { sourceDir } from "../../tools/driver/harness.mjs";
import { docker, registry } from "../../tools/driver/node-flow.mjs";

const modelImageDir = join(sourceDir, "tests/app/images/model");

// The engine's client with the classic builder, which builds offline from the local base image.
function build(tag, dir) {
  execFileSync("docker", ["build", "-q", "-t", tag, dir], {
    stdio: "ignore",
    env: { ...process.env, DOCKER_BUILDKIT: "0" },
  });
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
  const repository = `${registry}/kelu-apptest-${process.pid}-${stem}/model`;
  const built = `${repository}:build`;
  build(built, modelImageDir);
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

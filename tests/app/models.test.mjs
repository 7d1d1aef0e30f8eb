// The models page, the Docker diagnosis and the first-run tour in the real program under Xvfb,
// against the stand-in network and the real engine: the tour leads to the default model's
// install button, the model is pulled from the local registry and installed, then disabled;
// while the engine does not answer, the diagnosis says so.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { closeWindow, waitFor } from "../../tools/driver/harness.mjs";
import { defaultModelId, docker, registry, startNode } from "../../tools/driver/node-flow.mjs";

const outputDir =
  process.env.KELU_TEST_OUTPUT ?? join(tmpdir(), "kelu-models-page");
// A repository of this test run alone, with a layer the engine does not hold yet.
const modelImage = `${registry}/kelu-test/models-page-${process.pid}:v1`;

// Builds the model's image on the test base image with 48 MiB of fresh data, pushes it to the
// local registry and removes it from the engine again, so that installing it pulls for real.
function publishModelImage() {
  const context = mkdtempSync(join(tmpdir(), "kelu-models-image-"));
  try {
    writeFileSync(join(context, "weights.bin"), randomBytes(48 * 1024 * 1024));
    writeFileSync(
      join(context, "Dockerfile"),
      'FROM kelu-test/busybox:1\nCOPY weights.bin /weights.bin\nCMD ["/bin/true"]\n',
    );
    execFileSync("docker", ["build", "-q", "-t", modelImage, context], {
      env: { ...process.env, DOCKER_BUILDKIT: "0" },
      stdio: "ignore",
    });
    docker("push", modelImage);
    docker("rmi", modelImage);
  } finally {
    rmSync(context, { recursive: true, force: true });
  }
}

function removeModelImage() {
  try {
    docker("rmi", modelImage);
  } catch {
    // Not installed (any more).
  }
}

const catalogueItem = {
  id: defaultModelId,
  name: "Object Detection",
  dockerName: modelImage,
  type: "OBJECT_DETECTION",
  description: "Finds and labels objects in pictures.",
  topics: "new",
  icon: "",
  updatedAt: "2025-01-01T00:00:00.000Z",
  totalDownload: 1234,
  estimate: {
    secondPerJob: { from: 5, to: 30 },
    keluPerJob: { from: 0.5, to: 2 },
  },
  config: {
    cpu: { model: "any" },
    ram: { total: 512 },
    disk: { total: 100 },
    gpu: { vram: { total: 0 } },
  },
};

// The visible rectangle of the first element the selector finds, null when there is none.
const boxScript = `
  const element = document.querySelector(arguments[0]);
  if (element === null) return null;
  const box = element.getBoundingClientRect();
  return [box.left, box.top, box.width, box.height];`;

// Waits until the highlight stands on the target's visible rectangle, within 1 px on every side.
async function assertHighlights(node, highlight, target) {
  let last;
  const matched = async () => {
    const [shown, wanted] = await Promise.all(
      [highlight, target].map((selector) =>
        node.session.execute(boxScript, [selector]),
      ),
    );
    last = `${highlight} ${shown} against ${target} ${wanted}`;
    return (
      shown !== null &&
      wanted !== null &&
      shown.every((value, index) => Math.abs(value - wanted[index]) <= 1)
    );
  };
  try {
    await waitFor(matched, `${highlight} on ${target}`, 15000);
  } catch {
    assert.fail(last);
  }
}

const card = `[id="${defaultModelId}"]`;
const tabText = (node, tab) => node.text(`[data-tab="${tab}"]`);

let node;

before(async () => {
  publishModelImage();
  node = await startNode({ outputDir });
  // The default model of this network is the image just published.
  await node.net.control("POST", "catalogue", {
    items: [{ ...catalogueItem, dockerName: modelImage }],
  });
  await node.signInWithQr();
});

after(async () => {
  await node?.stop();
  removeModelImage();
});

describe(
  "the models page, the diagnosis and the tour",
  { concurrency: false },
  () => {
    test("a question asked during the tour's intro stands above it and takes the clicks", async () => {
      // Without a self-update service no update is to be had, so the intro opens.
      await node.waitForSelector(".tour-intro__start");
      assert.ok(closeWindow(node.display));
      await node.waitForSelector(".close-request__exit");
      // The driver clicks only what stands on top where it points: the question's Cancel.
      await node.click(".ask-popup__buttons .popup-button:last-child");
      await waitFor(
        async () => !(await node.has(".close-request__exit")),
        "the question closed",
      );
      assert.equal(await node.has(".tour-intro__start"), true);
    });

    test("the tour's highlight matches the sidebar's Models entry, then the default model's card", async () => {
      await node.click(".tour-intro__start");
      await assertHighlights(
        node,
        '[data-testid="tour-highlight"]',
        "#tab-menu-manage-models",
      );
      await node.screenshot("tour-step-1");
      await node.click('[data-testid="tour-highlight"]');
      await node.waitForPath("/main/manage-models");
      await assertHighlights(node, '[data-testid="tour-highlight"]', card);
      await assertHighlights(node, ".tour-click-area", `${card} button`);
      await node.screenshot("tour-step-2");
    });

    test("installs the model from its card: progress ring, Installing, then the installed tab", async () => {
      // Every state the card's control passes through, as the page draws it.
      await node.session.execute(
        `const seen = (window.__seenControls = []);
       const note = () => {
         const card = document.getElementById(arguments[0]);
         const state = card === null ? "gone"
           : card.querySelector(".progress-ring") ? "ring"
           : card.querySelector(".install-button")?.textContent ?? "other";
         if (seen.at(-1) !== state) seen.push(state);
       };
       note();
       new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });`,
        [defaultModelId],
      );
      await node.click(".tour-click-area");
      await waitFor(
        async () => (await tabText(node, "installed")) === "Models installed1",
        "the model installed",
        120000,
      );
      const seen = (
        await node.session.execute("return window.__seenControls")
      ).filter((state) => state !== "other");
      // The base layer already present shows "Installing" early; the fresh layer's download
      // shows the ring again until it is in.
      assert.equal(seen[0], "Install", seen);
      assert.ok(seen.includes("ring"), seen);
      assert.deepEqual(seen.slice(-2), ["Installing", "gone"], seen);
      assert.ok(
        seen.every((state) =>
          ["Install", "ring", "Installing", "gone"].includes(state),
        ),
        seen,
      );
      assert.equal(await tabText(node, "all"), "All models0");
      assert.equal(await node.has(".tour-layer"), false);
      assert.deepEqual(
        JSON.parse(
          docker(
            "image",
            "inspect",
            "--format",
            "{{json .RepoTags}}",
            modelImage,
          ),
        ),
        [modelImage],
      );
    });

    test("disables the installed model after the confirmation, and keeps it disabled", async () => {
      await node.click('[data-tab="installed"]');
      const toggle = `${card} [role="switch"]`;
      await node.waitForSelector(`${toggle}[aria-checked="true"]`);
      await node.click(toggle);
      await node.waitForSelector(".ask-popup");
      assert.equal(
        await node.text(".ask-popup__message"),
        "Disabling this model means the AI process will no longer accept jobs related to it. " +
          "Are you sure you want to disable this model?",
      );
      await node.click(".ask-popup .popup-button--primary");
      await node.waitForSelector(`${toggle}[aria-checked="false"]`);
      await node.screenshot("models-disabled");
      const stored = JSON.parse(
        await node.session.execute(
          `return localStorage.getItem("model-store")`,
        ),
      );
      assert.equal(
        stored.state.allModels.find((model) => model.id === defaultModelId)
          .isEnabled,
        false,
      );
    });
    test("while the engine does not answer, the diagnosis button says Docker is not started", async () => {
      const outage = node.engine.outage(15000);
      await node.click(".diagnosis-button");
      await waitFor(
        async () =>
          (await node.text('[data-testid="diagnosis-engine"]'))?.startsWith(
            "Docker is not started",
          ),
        "the engine row",
      );
      assert.equal(
        await node.text(".diagnosis__summary"),
        "Please fix the problems above to continue using Kelu AI.",
      );
      await node.screenshot("diagnosis");
      await outage;
      await waitFor(
        async () =>
          (await node.text('[data-testid="diagnosis-engine"]')) ===
          "Docker is running",
        "the engine back",
        20000,
      );
      await node.click(".diagnosis__close");
      await waitFor(
        async () => !(await node.has(".diagnosis-button")),
        "the diagnosis button to go",
      );
    });
  },
);

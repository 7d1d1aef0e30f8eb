// A model's life in the program on its models page, against the stand-in's catalogue and the real
// engine with the model's images in the loopback registry: install, a restart, update to the
// catalogue's new tag (the old one removed), and removal.

import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { localImages, testModelItem } from "./engine.mjs";
import { waitFor } from "../../tools/driver/harness.mjs";
import { openProgram, startWithModelImages } from "./program.mjs";

const MODEL_ID = "APP_TEST_MODEL_2";

const catalogueItem = (dockerName) =>
  testModelItem({
    id: MODEL_ID,
    name: "App Test Segmentation",
    type: "APP_TEST_SEGMENTATION",
    dockerName,
  });

let program;
let stand;
let page;
let v1;
let v2;

before(async () => {
  program = await startWithModelImages({
    stem: "lifecycle",
    tags: ["v1", "v2"],
    catalogue: ([first]) => [catalogueItem(first)],
  });
  ({ stand, page } = program);
  [v1, v2] = program.references;
});

after(() => program?.stop());

const card = `article#${MODEL_ID}`;
const tabCount = (tab) => page.text(`[data-tab="${tab}"] .models-tab__count`);
const storedModel = async () => {
  const text = await page.session.execute("return localStorage.getItem('model-store')");
  return JSON.parse(text)?.state.allModels.find((model) => model.id === MODEL_ID);
};

// Opens the models page on one of its tabs ("all" lists the models not installed).
async function openModelsPage(tab) {
  await page.click("#tab-menu-manage-models");
  await page.waitForPath("/main/manage-models");
  await page.click(`[data-tab="${tab}"]`);
  await page.waitForElement(card);
}

test("installs a model from its card with the pull's progress", async () => {
  await openModelsPage("all");
  // Progress records of the pull reach the model's record in the store while it runs.
  await page.session.execute(`
    window.seenProgress = [];
    new MutationObserver(() => {
      for (const ring of document.querySelectorAll(".progress-ring, .install-button"))
        window.seenProgress.push(ring.dataset.percent ?? ring.innerText.trim());
    }).observe(document.body, { subtree: true, childList: true, attributes: true });
    return null;`);
  await page.click(`${card} .install-button`, "Install");
  await waitFor(() => localImages().has(v1), "the engine to hold the model's image", 60000);
  await waitFor(
    async () => (await tabCount("installed")) === "1",
    "the model to move to Installed",
  );
  const seen = await page.session.execute("return window.seenProgress");
  assert.ok(seen.length > 0, "the card showed the installation going on");
  const [feedback] = (await stand.net.records()).filter(
    (entry) => entry.path === "/api/v5/prompt-app/update-download" && entry.method === "POST",
  );
  assert.equal(feedback.verdict.accepted, true);
  assert.equal(JSON.parse(feedback.body).modelId, MODEL_ID);
  const stored = await storedModel();
  assert.equal(stored.localImage.Id, localImages().get(v1));
  // The written copy leaves the download state out.
  assert.equal(stored.isDownloading, false);
  assert.equal(stored.downloadInfo, undefined);
  await page.click(`[data-tab="installed"]`);
  await page.waitForElement(card);
  await page.picture("models-installed.png");
});

test("keeps the installed model in its store across a restart", async () => {
  await page.end();
  page = program.page = await openProgram(stand);
  await page.waitForPath("/main/train-ai");
  const stored = await storedModel();
  assert.equal(stored.dockerName, v1);
  assert.ok(stored.localImage);
  await openModelsPage("installed");
  assert.equal(await tabCount("installed"), "1");
});

test("updates the model to the catalogue's new tag and removes the old one", async () => {
  await stand.net.control("POST", "catalogue", { items: [catalogueItem(v2)] });
  // The models page asks for a fresh list each time it is opened.
  await page.click("#tab-menu-train-ai");
  await page.waitForPath("/main/train-ai");
  await openModelsPage("out_of_date");
  await page.picture("models-out-of-date.png");
  await page.click(`${card} .install-button`, "Update");
  await waitFor(
    () => {
      const present = localImages();
      return present.has(v2) && !present.has(v1);
    },
    "the new tag in the engine and the old one gone",
    60000,
  );
  await waitFor(async () => {
    const stored = await storedModel();
    return (
      stored.dockerName === v2 &&
      stored.localImage?.Id === localImages().get(v2) &&
      !stored.isOutOfDate
    );
  }, "the store to hold the update");
  assert.equal(await tabCount("installed"), "1");
});

test("removes the model from its detail panel after a confirmation", async () => {
  await page.click(`[data-tab="installed"]`);
  await page.click(card);
  await page.click(".selected-model__uninstall");
  await page.click('[role="dialog"] button', "Confirm");
  await waitFor(() => !localImages().has(v2), "the image to leave the engine", 30000);
  await waitFor(async () => (await tabCount("installed")) === "0", "the model to leave Installed");
  assert.equal((await storedModel()).localImage, undefined);
  await page.picture("models-removed.png");
});

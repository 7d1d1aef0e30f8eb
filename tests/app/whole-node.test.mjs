// The whole node: the real program under Xvfb against the stand-in network and the real engine.
// A member signs in by QR code and installs the default model from the models page; orders from
// the job channel and from the polling source run in containers, their results are uploaded and
// completed and their rewards credited; an order for an image of no installed model and one whose container prints
// no result fail; after its web process is killed in the middle of a long job, the page comes
// back, its clean-up removes the dead page's job container and it takes the next order.
// Screenshots of the login, the models page and the dashboard are kept in KELU_TEST_OUTPUT.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { waitFor } from "../../tools/driver/harness.mjs";
import {
  defaultModelImage,
  defaultModelType,
  docker,
  expectedSignal,
  headerOf,
  jobContainers,
  registry,
  setDefaultModelImage,
  startNode,
} from "../../tools/driver/node-flow.mjs";

const outputDir = process.env.KELU_TEST_OUTPUT ?? join(tmpdir(), "kelu-whole-node");

// What the default model's image finds; its result file and inline output hold this.
const detections = {
  objects: [
    { label: "cat", score: 0.92, box: [12, 30, 140, 160] },
    { label: "cup", score: 0.81, box: [200, 48, 260, 120] },
  ],
};

let node;

before(async () => {
  setDefaultModelImage(false);
  node = await startNode({ outputDir });
});

after(() => node?.stop());

function commandOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return undefined;
  }
}

// Whether the engine has a container of this name and it runs.
function isRunning(name) {
  try {
    return docker("inspect", "--format", "{{.State.Running}}", name) === "true";
  } catch {
    return false;
  }
}

async function waitForNoContainer(id) {
  await waitFor(() => !jobContainers().includes(`zorvane-${id}`), `the container of job ${id} to go`);
}

// The backend calls to `path` (their CORS preflights left out).
function recordsAt(records, path) {
  return records.filter((record) => record.service === "backend" && record.method === "POST" && record.path === path);
}

function bodyOf(record) {
  return JSON.parse(record.body);
}

describe("a node on the stand-in network", { concurrency: false }, () => {
  test("a member signs in with the QR code and lands on the dashboard", async () => {
    await node.signInWithQr();
    await waitFor(async () => (await node.balanceShown()) === "0.00", "the balance to show");
  });

  test("the member installs the default model where the tour leads, and the node announces it", async () => {
    await node.installDefaultModel();
    await node.openDashboard();
  });

  describe("orders that complete", { concurrency: false }, () => {
    const cases = [
      { name: "an order pushed on the job channel, with a result file", source: "channel", env: [], form: "result-file" },
      { name: "an order of the polling source, with a result file", source: "polling", env: [], form: "result-file" },
      {
        name: "an order pushed as JSON text, with an inline result",
        source: "channel text",
        env: ["DETECT_RESULT=inline"],
        form: "inline",
      },
    ];
    for (const { name, source, env, form } of cases) {
      test(`${name} runs, completes and credits its reward`, async () => {
        const since = (await node.net.records()).at(-1)?.seq ?? 0;
        const overrides = { dockerConfig: { env }, reward: 1.25 };
        const order =
          source === "polling"
            ? await node.queuePollOrder(overrides)
            : await node.pushOrder(overrides, { asText: source === "channel text" });
        const end = await node.waitForJobEnd(order.id);
        assert.deepEqual(end, { ok: true, line: `Job ${order.id} completed, 1.25 KELU added to your balance` });
        await waitForNoContainer(order.id);

        const records = await node.net.records(since);
        const state = await node.net.state();
        const completed = state.completedJobs.find((job) => job.id === order.id);
        assert.equal(completed?.form, form);
        assert.equal(completed.reward, 1.25);
        assert.equal(completed.image, defaultModelImage);
        if (form === "result-file") {
          const [upload] = recordsAt(records, "/api/v5/model/upload");
          assert.equal(upload.verdict.accepted, true);
          assert.match(headerOf(upload, "content-type"), /^multipart\/form-data; boundary=/);
          assert.equal(headerOf(upload, "signal"), expectedSignal(node.net.settings, upload));
          assert.deepEqual(upload.form.files, [
            { field: "file", name: `${order.id}-detections.json`, type: "application/json", size: upload.form.files[0].size },
          ]);
          const [completion] = recordsAt(records, "/api/v6/prompt-app/complete-job");
          const body = bodyOf(completion);
          assert.equal(body.payload, order.payload);
          assert.equal(body.resultUrl, completed.resultUrl);
          const stored = await fetch(body.resultUrl);
          assert.equal(stored.status, 200);
          assert.deepEqual(await stored.json(), detections);
        } else {
          assert.deepEqual(recordsAt(records, "/api/v5/model/upload"), []);
          const [completion] = recordsAt(records, "/api/v3/ai/complete-job");
          const body = bodyOf(completion);
          assert.equal(body.id, order.id);
          assert.deepEqual(body.payload, detections);
        }
        if (source === "polling") {
          const polls = recordsAt(records, "/api/v3/ai/start-job");
          assert.ok(polls.length >= 1);
          assert.ok(polls.every((poll) => bodyOf(poll).auto === true));
        }
      });
    }
  });

  describe("orders that fail", { concurrency: false }, () => {
    const cases = [
      {
        name: "an order for an image of no installed model is refused",
        order: { dockerConfig: { image: `${registry}/kelu-test/jobs:1`, env: ["JOB_SCRIPT=result"] } },
        line: (order) =>
          `Failed to run container: The image ${order.dockerConfig.image} belongs to no installed and enabled ` +
          "model (Code: RUN_CONTAINER_FAILED)",
      },
      {
        name: "an order whose container prints no result fails",
        order: { dockerConfig: { env: ["DETECT_RESULT=none"] } },
        line: () => "Failed to run container: No output found, did Docker run successfully? (Code: RUN_CONTAINER_FAILED)",
      },
    ];
    for (const { name, order: overrides, line } of cases) {
      test(`${name}, completes nothing and leaves no container`, async () => {
        const since = (await node.net.records()).at(-1)?.seq ?? 0;
        const order = await node.pushOrder(overrides);
        assert.deepEqual(await node.waitForJobEnd(order.id), { ok: false, line: line(order) });
        await waitForNoContainer(order.id);
        const records = await node.net.records(since);
        assert.deepEqual(
          records.filter((record) => record.path.includes("complete-job") || record.path === "/api/v5/model/upload"),
          [],
        );
        assert.equal((await node.net.state()).completedJobs.find((job) => job.id === order.id), undefined);
      });
    }
  });

  test("the balance shown is the sum of the rewards granted", async () => {
    const state = await node.net.state();
    const sum = state.completedJobs.reduce((total, job) => total + job.reward, 0);
    assert.equal(state.member.balance, sum);
    await waitFor(async () => (await node.balanceShown()) === sum.toFixed(2), `the balance ${sum.toFixed(2)}`);
    await node.screenshot("dashboard");
  });

  test("every request the stand-in received was accepted, and each backend call correctly signed", async () => {
    const records = await node.net.records();
    assert.deepEqual(
      records.filter((record) => !record.verdict.accepted).map(({ service, path, verdict }) => ({ service, path, verdict })),
      [],
    );
    const signed = records.filter((record) => record.service === "backend" && record.method === "POST");
    assert.ok(signed.length > 0);
    for (const record of signed) {
      assert.equal(headerOf(record, "signal"), expectedSignal(node.net.settings, record), `${record.path}`);
    }
    const registrations = records.filter((record) => record.service === "job-socket" && record.path === "register");
    assert.ok(registrations.some((record) => record.body === JSON.stringify([JSON.stringify({ models: [defaultModelType] })])));
  });
  // Last: the driver's session ends with the page it drove, and the program goes on without it.
  test("a killed web process: the page comes back, removes the dead page's job container and takes the next order", async (t) => {
    const processes = (name) => node.driver.programs().filter((pid) => commandOf(pid) === name);
    t.after(() => processes("KELU_AI").forEach((pid) => process.kill(pid)));
    const [dead] = processes("WebKitWebProces");
    assert.ok(dead, "the page's web process");
    // A job whose container would hold the machine for an hour is running when the page dies.
    const long = await node.pushOrder({ dockerConfig: { env: ["DETECT_SECONDS=3600"] } });
    await node.waitForJobStart(long.id);
    await waitFor(() => isRunning(`zorvane-${long.id}`), `the container of job ${long.id} to run`, 60000);
    const since = (await node.net.records()).at(-1)?.seq ?? 0;
    process.kill(dead, "SIGKILL");
    await waitFor(() => processes("WebKitWebProces").some((pid) => pid !== dead), "a new web process", 60000);
    // Prepared again: the new page is signed in and registers its model on a job channel of its own.
    await waitFor(
      async () =>
        (await node.net.records(since)).some((record) => record.service === "job-socket" && record.path === "register"),
      "the new page to register on the job channel",
      120000,
    );
    // Nobody will complete the dead page's job: the new page's clean-up removes its container.
    await waitForNoContainer(long.id);
    const order = await node.pushOrder({ reward: 0.5 });
    await waitFor(
      async () => (await node.net.state()).completedJobs.some((job) => job.id === order.id),
      `job ${order.id} to complete`,
      180000,
    );
    await waitForNoContainer(order.id);
    assert.equal((await node.net.state()).completedJobs.find((job) => job.id === long.id), undefined);
    assert.equal(processes("KELU_AI").length, 1);
  });
});

// The fault soak: N jobs back to back on one node while faults come and go: the backend
// answering 500 or slowly, the job channel dropped and refused, the engine connection cut in
// the middle of a run and the engine away for a while (through a proxy of our own, never by
// touching the shared engine). Then it checks that every order the node accepted ended
// completed and credited or reported failed, that no job container is left, that a container
// of the user's is untouched, that no job failed only because of an injected passing fault,
// that the program's memory stayed within a bound, that the job channel came back after each
// outage and refusal and that the program answered throughout. It prints the resident memory
// of the program and of its web process at the start, after the first round of faults, after
// 50 jobs and at the end; a soak of more than 50 jobs (a benchmark) also checks that both
// stayed within 10 % of their figure after 50 jobs. Ends with "N passed, N failed".
//
//   node tests/app/soak.mjs N

import { readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { waitFor } from "../../tools/driver/harness.mjs";
import {
  defaultModelType,
  docker,
  jobContainers,
  jobEnd,
  setDefaultModelImage,
  startNode,
} from "../../tools/driver/node-flow.mjs";

const jobCount = Number(process.argv[2] ?? "30");
if (!Number.isInteger(jobCount) || jobCount < 1) {
  console.error("usage: node tests/app/soak.mjs N (a whole number above 0)");
  process.exit(2);
}
// Growth of the program's memory (its own process and WebKit's) that still counts as bounded,
// from the end of the first round of faults (caches and code warmed up by then; from the start
// when the soak is no longer than one round).
const memoryGrowthLimitMiB = 150;
// The long soak's bound on the program's and the web process's memory at the end, against
// their figures after the first jobs.
const steadyAfterJobs = 50;
const steadyGrowthLimit = 0.1;
const outputDir = process.env.KELU_TEST_OUTPUT ?? join(tmpdir(), "kelu-soak");

const say = (line) => console.log(`soak: ${line}`);

// The fault of each job, in turn. Each names what it does before the job's order is sent and,
// for some, while the job runs.
const faults = [
  { name: "none" },
  { name: "completion answers 500", backend: { endpoint: "/api/v3/ai/complete-job", status: 500, times: 1 } },
  { name: "slow upload", backend: { endpoint: "/api/v5/model/upload", delay_ms: 3000, times: 1 } },
  { name: "engine connection cut mid-run", midRun: "drop", env: ["DETECT_SECONDS=3"] },
  { name: "start-job answers 500 twice", poll: true, backend: { endpoint: "/api/v3/ai/start-job", status: 500, times: 2 } },
  { name: "engine away for 8 s, job channel handshake dropped", before: "outage", channel: { drop: true, times: 2 } },
  { name: "slow start-job answer", poll: true, backend: { endpoint: "/api/v3/ai/start-job", delay_ms: 6000, times: 1 } },
  { name: "engine away for 8 s, job channel refused", before: "outage", channel: { refuse_connect: "soak refuses", times: 1 } },
];

function memoryMiB(pids) {
  let kib = 0;
  for (const pid of pids) {
    try {
      const line = readFileSync(`/proc/${pid}/status`, "utf8").match(/^VmRSS:\s+(\d+) kB$/m);
      if (line) kib += Number(line[1]);
    } catch {
      // The process ended meanwhile.
    }
  }
  return kib / 1024;
}

function containerRuns(name) {
  try {
    return docker("inspect", "--format", "{{.State.Running}}", name) === "true";
  } catch {
    return false;
  }
}

// The resident memory of the program itself and of its web process, in MiB.
function residentMiB(pids) {
  const figures = { program: 0, web: 0 };
  for (const pid of pids) {
    try {
      const name = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      const which = name === "KELU_AI" ? "program" : name.startsWith("WebKitWebProces") ? "web" : undefined;
      if (which) figures[which] += memoryMiB([pid]);
    } catch {
      // The process ended meanwhile.
    }
  }
  return figures;
}

const sayResident = (when, { program, web }) =>
  say(`resident memory ${when}: program ${program.toFixed(0)} MiB, web process ${web.toFixed(0)} MiB`);

// Where each order went: "accepted" once the node took it (its run began), with the end of
// the run once there is one.
const orders = [];

async function sendOrder(node, fault, index) {
  const env = [...(index % 2 ? ["DETECT_RESULT=inline"] : []), ...(fault.env ?? [])];
  const overrides = { reward: 0.5 + (index % 4) * 0.25, dockerConfig: { env } };
  const channelUp = !fault.poll && (await node.net.state()).jobNodes.some((n) => n.models?.includes(defaultModelType));
  if (channelUp) {
    const answer = await node.net.control("POST", "orders", { order: overrides });
    if (answer.delivered > 0) return { order: answer.order, source: "channel" };
  }
  return { order: await node.queuePollOrder(overrides), source: "polling" };
}

async function runSoak(checks) {
  const userContainer = `my-zorvane-keep-${process.pid}`;
  // It sleeps for as long as sleep can: a long soak outlasts any hour it might be given.
  const userId = docker("run", "--detach", "--name", userContainer, "kelu-test/busybox:1", "sleep", "2147483647");
  let node;
  let watching = true;
  const silences = [];
  try {
    // The faults are the point here, so the default model is on the engine from the start.
    setDefaultModelImage(true);
    node = await startNode({ outputDir });
    const proxy = node.engine;
    await node.signInWithQr();
    await node.waitForDefaultModel();
    await node.openDashboard();

    // The program must answer all along, a script within 10 s (the bound leaves room for a
    // loaded machine).
    const watcher = (async () => {
      while (watching) {
        const at = new Date().toISOString();
        if (!(await node.answers(10000))) silences.push(at);
        await new Promise((resolve) => setTimeout(resolve, 2000));
      }
    })();

    let memoryBefore = memoryMiB(node.driver.programs());
    say(`memory at the start: ${memoryBefore.toFixed(0)} MiB`);
    sayResident("at the start", residentMiB(node.driver.programs()));
    let steady;
    // Whether the job channel came back after each engine outage and refusal.
    const channelReturns = [];
    const channelBack = () => node.waitForJobNode([defaultModelType], 60000).then(() => true, () => false);

    for (let index = 0; index < jobCount; index += 1) {
      const fault = faults[index % faults.length];
      if (fault.backend) await node.net.control("POST", "faults", fault.backend);
      if (fault.channel) await node.net.control("POST", "faults", { endpoint: "job-socket", ...fault.channel });
      if (fault.before === "outage") {
        await proxy.outage(8000);
        if (!fault.channel?.refuse_connect) channelReturns.push(await channelBack());
      }
      const { order, source } = await sendOrder(node, fault, index);
      const entry = { id: order.id, source, fault: fault.name, end: undefined };
      orders.push(entry);
      if (fault.midRun === "drop") {
        // The cut falls in the container's run (3 s), not in the requests that start it.
        await waitFor(() => containerRuns(`zorvane-${order.id}`), `the container of job ${order.id}`, 60000).catch(
          () => undefined,
        );
        await new Promise((resolve) => setTimeout(resolve, 1000));
        proxy.dropConnections();
      }
      entry.end = await node.waitForJobEnd(order.id, 180000).catch(() => undefined);
      const memory = memoryMiB(node.driver.programs()).toFixed(0);
      say(`job ${index + 1}/${jobCount} (${source}, ${fault.name}, ${memory} MiB): ${entry.end?.line ?? "no end seen"}`);
      await node.net.control("POST", "faults", { clear: true });
      // A refused channel stays down until work stops and becomes possible again.
      if (fault.channel?.refuse_connect) {
        await proxy.outage(8000);
        channelReturns.push(await channelBack());
      }
      if (index + 1 === faults.length && jobCount > faults.length) {
        memoryBefore = memoryMiB(node.driver.programs());
        say(`memory after the first round of faults: ${memoryBefore.toFixed(0)} MiB`);
        sayResident("after the first round of faults", residentMiB(node.driver.programs()));
      }
      if (index + 1 === steadyAfterJobs && jobCount > steadyAfterJobs) {
        steady = residentMiB(node.driver.programs());
        sayResident(`after ${steadyAfterJobs} jobs`, steady);
      }
    }

    // The last run's closing steps (container removal, pause) end before the next check.
    await new Promise((resolve) => setTimeout(resolve, 4000));
    watching = false;
    await watcher;

    const state = await node.net.state();
    const log = await node.jobLog();
    // A run that ended after its wait gave up still counts by how the log tells its end.
    for (const entry of orders) entry.end ??= jobEnd(log, entry.id);
    const lost = orders.filter((entry) => entry.end === undefined);
    const credited = new Set(state.completedJobs.map((job) => job.id));
    const uncredited = orders.filter((entry) => entry.end?.ok && !credited.has(entry.id));
    const completed = orders.filter((entry) => entry.end?.ok).length;
    say(`${completed} completed, ${orders.length - completed - lost.length} reported failed, ${lost.length} lost`);
    checks.push([
      "every accepted order ended completed and credited, or reported failed",
      lost.length === 0 && uncredited.length === 0,
      `lost: ${JSON.stringify(lost)}; completed without credit: ${JSON.stringify(uncredited)}`,
    ]);
    const sum = state.completedJobs.reduce((total, job) => total + job.reward, 0);
    const shown = await node.balanceShown();
    // Every fault of the soak passes within the retries of its step, or before the order.
    const faultFailures = orders.filter((entry) => entry.fault !== "none" && entry.end?.ok === false);
    say(`${faultFailures.length} failed only because of an injected passing fault`);
    checks.push([
      "no job failed only because of an injected passing fault",
      faultFailures.length === 0,
      faultFailures.map((entry) => `${entry.id} (${entry.fault}): ${entry.end.line}`).join("; "),
    ]);
    checks.push(["the balance shown is the sum of the rewards", shown === sum.toFixed(2), `shown ${shown}, sum ${sum}`]);

    const ours = new Set(orders.map((entry) => `zorvane-${entry.id}`));
    const left = await waitFor(
      () => !jobContainers().some((name) => ours.has(name)),
      "the job containers to go",
      30000,
    ).catch(() => false);
    checks.push(["no job container is left", left !== false, jobContainers().join(", ")]);

    const memoryAfter = memoryMiB(node.driver.programs());
    say(`memory at the end: ${memoryAfter.toFixed(0)} MiB`);
    const resident = residentMiB(node.driver.programs());
    sayResident("at the end", resident);
    if (steady !== undefined) {
      const within = (which) => resident[which] <= steady[which] * (1 + steadyGrowthLimit);
      checks.push([
        `the program's and the web process's memory stayed within ${steadyGrowthLimit * 100} % of their figures after ${steadyAfterJobs} jobs`,
        within("program") && within("web"),
        `after ${steadyAfterJobs} jobs ${JSON.stringify(steady)}, at the end ${JSON.stringify(resident)}`,
      ]);
    }
    checks.push([
      `the program's memory grew by less than ${memoryGrowthLimitMiB} MiB after the warm-up`,
      memoryAfter - memoryBefore < memoryGrowthLimitMiB,
      `${memoryBefore.toFixed(0)} MiB, then ${memoryAfter.toFixed(0)} MiB`,
    ]);
    checks.push(["the program answered throughout", silences.length === 0, `silent at ${silences.join(", ")}`]);
    checks.push([
      "the job channel came back after every engine outage and refusal",
      channelReturns.every(Boolean),
      JSON.stringify(channelReturns),
    ]);
    await node.screenshot("soak-dashboard");
  } finally {
    watching = false;
    const user = JSON.parse(docker("inspect", "--format", "{{json .State}}", userContainer));
    checks.push([
      "the user's container is untouched",
      user.Running === true && docker("inspect", "--format", "{{.Id}}", userContainer) === userId,
      JSON.stringify(user),
    ]);
    docker("rm", "--force", userContainer);
    await node?.stop();
  }
}

const checks = [];
try {
  await runSoak(checks);
} catch (error) {
  checks.push(["the soak ran to its end", false, error.stack ?? String(error)]);
}
for (const [name, ok, detail] of checks) {
  say(`${ok ? "ok" : "FAILED"}: ${name}${ok ? "" : ` (${detail})`}`);
}
const failed = checks.filter(([, ok]) => !ok).length;
console.log(`${checks.length - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);

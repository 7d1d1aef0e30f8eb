// The demo: one node on the local stand-in network does its whole job. The program signs in
// with the QR code, installs the default model where the first-run tour leads and takes a few
// scripted orders, from the job channel and from the polling source; the job log is printed as
// it grows, then a summary.
// On the user's display (DISPLAY set) the window is shown; without one it runs under Xvfb and
// keeps screenshots. scripts/demo starts the engine and the registry first.

import { createInterface } from "node:readline";
import { join, resolve } from "node:path";

import { sourceDir } from "../driver/harness.mjs";
import { setDefaultModelImage, startNode } from "../driver/node-flow.mjs";

const display = process.env.DISPLAY || undefined;
const outputDir = display ? undefined : resolve(process.env.KELU_DEMO_OUTPUT ?? join(sourceDir, "build/demo"));

// The scripted orders: where each comes from and what its container does.
const script = [
  { source: "job channel", order: { title: "Detect objects, result file", reward: 1.5 } },
  { source: "polling", order: { title: "Detect objects, polled", reward: 0.75 } },
  {
    source: "job channel",
    order: { title: "Detect objects, inline result", reward: 2, dockerConfig: { env: ["DETECT_RESULT=inline"] } },
  },
];

const say = (line) => console.log(`demo: ${line}`);

let node;
let printed = 0;
async function printNewLogLines() {
  const log = await node.jobLog();
  for (const line of log.slice(printed)) {
    console.log(`  [${line.level}] ${line.message.replace(/^\n/, "")}`);
  }
  printed = Math.max(printed, log.length);
}

async function stop(code) {
  await node?.stop();
  process.exit(code);
}
process.on("SIGINT", () => void stop(130));
process.on("SIGTERM", () => void stop(143));

try {
  say(display ? `starting the program on display ${display}` : "starting the program under Xvfb");
  setDefaultModelImage(false);
  node = await startNode({ display, outputDir });
  say("signing in with the QR code");
  await node.signInWithQr();
  say("installing the default model from the models page");
  await node.installDefaultModel();
  await node.openDashboard();
  const printer = setInterval(() => void printNewLogLines().catch(() => undefined), 500);
  for (const { source, order: overrides } of script) {
    const order = source === "polling" ? await node.queuePollOrder(overrides) : await node.pushOrder(overrides);
    say(`order ${order.id} sent by ${source}: ${order.title}`);
    await node.waitForJobEnd(order.id);
  }
  // The closing steps of the last run (container removal, pause) take a few seconds.
  await new Promise((r) => setTimeout(r, 4000));
  clearInterval(printer);
  await printNewLogLines();
  await node.screenshot("dashboard");

  const state = await node.net.state();
  const rewards = state.completedJobs.reduce((total, job) => total + job.reward, 0);
  say("summary");
  console.log(`  jobs completed:   ${state.completedJobs.length} of ${script.length}`);
  console.log(`  rewards credited: ${rewards.toFixed(2)} KELU`);
  console.log(`  balance:          ${state.member.balance.toFixed(2)} KELU (shown: ${await node.balanceShown()})`);
  if (outputDir) say(`screenshots in ${outputDir}`);
  if (display && process.stdin.isTTY) {
    const input = createInterface({ input: process.stdin });
    say("press Enter to stop the program");
    await new Promise((r) => input.once("line", r));
    input.close();
  }
  await stop(state.completedJobs.length === script.length ? 0 : 1);
} catch (error) {
  console.error(`demo: ${error.stack ?? error}`);
  await stop(1);
}

// Idle CPU of the program with the dashboard open: a member signed in on the stand-in network,
// the default model installed, no job; the program's processes (its own and WebKit's, not the
// driver's) are sampled over a quiet spell, with the window shown and then hidden (as "Hide to
// tray" hides it: without a notification area the program minimises its window, and the
// benchmark does the window manager's part, as a desktop would). The hidden spell starts once the
// web process has settled from the shown one and lasts twice as long, since a hidden node is left
// for hours and its few timers (the slowest every 28 s) make a short spell uneven. Prints one
// line per round and the medians.
//   node bench/dashboard_idle.mjs [ROUNDS] [SECONDS]

import { readFileSync } from "node:fs";

import { minimizeOnRequest } from "../tools/driver/harness.mjs";
import { startNode } from "../tools/driver/node-flow.mjs";

const rounds = Number(process.argv[2] ?? "3");
const seconds = Number(process.argv[3] ?? "30");
const ticksPerSecond = 100;
const hiddenSettleMs = 30_000;

// User and system CPU time of the processes, in seconds.
function cpuSeconds(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // The process ended meanwhile.
    }
  }
  return ticks / ticksPerSecond;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// The CPU share of one core that the program's processes take over the next `seconds`.
async function idlePercent(node, spellSeconds) {
  const pids = node.driver.programs();
  const before = cpuSeconds(pids);
  await sleep(spellSeconds * 1000);
  return ((cpuSeconds(pids) - before) / spellSeconds) * 100;
}

const shown = [];
const hidden = [];
for (let round = 0; round < rounds; round += 1) {
  const node = await startNode();
  try {
    await node.signInWithQr();
    await node.waitForDefaultModel();
    await sleep(5000);
    shown.push(await idlePercent(node, seconds));
    const minimizer = minimizeOnRequest(node.display);
    await minimizer.watching;
    await node.session.invoke("plugin:window|hide", { label: "main" });
    await sleep(hiddenSettleMs);
    const visibility = await node.session.execute("return document.visibilityState");
    if (visibility !== "hidden") throw new Error(`the page is ${visibility} after hiding its window`);
    hidden.push(await idlePercent(node, 2 * seconds));
    minimizer.stop();
    console.log(
      `  round ${round + 1}: ${shown.at(-1).toFixed(1)} % of one core shown, ` +
        `${hidden.at(-1).toFixed(2)} % hidden (page ${visibility})`,
    );
  } finally {
    await node.stop();
  }
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(`idle CPU with the dashboard open, % of one core: median ${median(shown).toFixed(1)}`);
console.log(`idle CPU with the window hidden, % of one core: median ${median(hidden).toFixed(2)}`);

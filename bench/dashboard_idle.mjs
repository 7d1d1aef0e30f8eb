// Idle CPU of the program with the dashboard open: a member signed in on the stand-in network,
// the default model installed, no job; the program's processes (its own and WebKit's) are
// sampled over a quiet spell. Prints one line per round and the median.
//   node bench/dashboard_idle.mjs [ROUNDS] [SECONDS]

import { readFileSync } from "node:fs";

import { startNode } from "../tools/driver/node-flow.mjs";

const rounds = Number(process.argv[2] ?? "3");
const seconds = Number(process.argv[3] ?? "30");
const ticksPerSecond = 100;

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
const samples = [];
for (let round = 0; round < rounds; round += 1) {
  const node = await startNode();
  try {
    await node.signInWithQr();
    await node.waitForDefaultModel();
    await sleep(5000);
    const pids = node.driver.programs();
    const before = cpuSeconds(pids);
    await sleep(seconds * 1000);
    const percent = ((cpuSeconds(pids) - before) / seconds) * 100;
    samples.push(percent);
    console.log(`  round ${round + 1}: ${percent.toFixed(1)} % of one core`);
  } finally {
    await node.stop();
  }
}
samples.sort((a, b) => a - b);
console.log(`idle CPU with the dashboard open, % of one core: median ${samples[Math.floor(samples.length / 2)].toFixed(1)}`);

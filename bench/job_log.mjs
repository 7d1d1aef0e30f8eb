// The job log on the dashboard once it holds its 500 lines: LINES more lines pushed one by one
// through the native side's log hook, each drawn before the next; counts the rows the log's
// list gains per line and the page's main-thread time per line.
//   node bench/job_log.mjs [LINES]

import { startNode } from "../tools/driver/node-flow.mjs";

const lines = Number(process.argv[2] ?? "10000");

// Pushes `count` lines, each followed by a task after the page's own work for it (its drawing
// included), and answers the rows added to the log's list and the time taken, from a full log.
const pushLines = `
  const [count, limit] = arguments;
  const done = arguments[arguments.length - 1];
  const channel = new MessageChannel();
  const nextTask = () => new Promise((resolve) => { channel.port1.onmessage = resolve; channel.port2.postMessage(0); });
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  (async () => {
    for (let n = 1; n <= limit; n += 1) window.handleDockerLogs("filling line " + n);
    await frame();
    const list = document.querySelector(".job-logs");
    if (list === null || list.children.length !== limit) throw new Error("the log holds " + (list?.children.length ?? 0) + " rows");
    let added = 0;
    const watch = new MutationObserver((records) => { for (const record of records) added += record.addedNodes.length; });
    watch.observe(list, { childList: true, subtree: true });
    const start = performance.now();
    for (let n = 1; n <= count; n += 1) {
      window.handleDockerLogs("bench line " + n);
      await nextTask();
    }
    await frame();
    const seconds = (performance.now() - start) / 1000;
    watch.takeRecords().forEach((record) => { added += record.addedNodes.length; });
    watch.disconnect();
    done({ added, seconds, rows: list.children.length, last: list.firstElementChild?.textContent });
  })().catch((error) => done({ error: String(error) }));`;

const node = await startNode();
try {
  await node.signInWithQr();
  await node.waitForDefaultModel();
  await node.openDashboard();
  await node.session.command("POST", "/timeouts", { script: 600000 });
  const result = await node.session.executeAsync(pushLines, [lines, 500]);
  if (result.error !== undefined) throw new Error(result.error);
  if (result.rows !== 500 || !result.last?.endsWith(`bench line ${lines}`)) {
    throw new Error(`the log shows ${result.rows} rows, the newest "${result.last}"`);
  }
  console.log(`${lines} lines pushed into the full job log (500 rows), each drawn before the next`);
  console.log(`  DOM rows created per line        ${(result.added / lines).toFixed(2)} rows  (goal <= 2)`);
  console.log(`  main-thread time per line        ${((result.seconds * 1e6) / lines).toFixed(0)} us  (goal reported)`);
} finally {
  await node.stop();
}

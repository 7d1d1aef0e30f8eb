// Reads the printed output of the benchmarks (bench/run, system_info_bench, dashboard_idle.mjs,
// page_download.mjs, job_log.mjs, the fault soak) from standard input and prints one Markdown
// table of their figures, each beside what it is compared with and the ratio where there is
// one.

import { readFileSync } from "node:fs";

const rows = [];
let heading = "";
let baseline = "";

const ratioLine = /^\s+(.+?)\s{2,}([\d.]+ \w+)\s+\(([\d.]+)x(?:, goal ([^;)]+))?[;)]?(.*)$/;
const plainLine = /^\s+(.+?)\s{2,}([\d.]+ \w+)(.*)$/;
const shellRow = /^(start-up to window shown ms|resident memory MiB|idle CPU % of one core)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)$/;
const pingLine = /^\s+median ([\d.]+ ms), p90 ([\d.]+ ms) \(goal: (.+)\)$/;
const systemInfoLine = /^(system_overview|gpu_list_of_this_machine)\/repeats:\d+_median\s+([\d.]+ \w+)/;
const dashboardLine = /^(idle CPU with the (?:dashboard open|window hidden)), % of one core: median ([\d.]+)$/;
const gibLine = /^a file of 1 GiB (reaches|does NOT reach) the page(?: in ([\d.]+ s))?(.*)$/;
const goalLine = /^\s+(.+?)\s{2,}([\d.]+ \w+)\s+\(goal (.+)\)$/;
const soakJobLine = /^soak: job \d+\/(\d+) /;
const soakMemoryLine = /^soak: resident memory (after \d+ jobs|at the end): program ([\d.]+) MiB, web process ([\d.]+) MiB$/;
const soakFaultLine = /^soak: (\d+) failed only because of an injected passing fault$/;
// The long soak's memory: the figures after its first jobs and at its end.
const soak = { orders: "", steady: undefined, end: undefined, faultFailures: undefined };

for (const line of readFileSync(0, "utf8").split("\n")) {
  let match;
  if ((match = shellRow.exec(line))) {
    rows.push([`program beside a bare WebKitGTK window: ${match[1]}`, match[2], `bare view ${match[3]}`, match[4], ""]);
  } else if ((match = systemInfoLine.exec(line))) {
    const name = match[1] === "system_overview" ? "get_system_overview per call" : "get_all_gpu_info per call";
    rows.push([name, match[2], "", "", ""]);
  } else if ((match = dashboardLine.exec(line))) {
    const goal = match[1].endsWith("hidden") ? "<= 0.5" : "<= 5";
    rows.push([`${match[1]}, % of one core`, match[2], "", "", goal]);
  } else if ((match = gibLine.exec(line))) {
    rows.push(["a file of 1 GiB downloaded into the page", match[2] ?? `fails${match[3]}`, "", "", "reaches the page"]);
  } else if ((match = goalLine.exec(line))) {
    rows.push([`${heading}: ${match[1]}`, match[2], "", "", match[3]]);
  } else if ((match = soakJobLine.exec(line))) {
    soak.orders = match[1];
  } else if ((match = soakMemoryLine.exec(line))) {
    const figures = { when: match[1], program: Number(match[2]), web: Number(match[3]) };
    if (match[1] === "at the end") soak.end = figures;
    else soak.steady = figures;
  } else if ((match = soakFaultLine.exec(line))) {
    soak.faultFailures = match[1];
  } else if (/^soak: /.test(line)) {
    // the soak's other lines
  } else if ((match = pingLine.exec(line))) {
    rows.push([heading, `median ${match[1]}, p90 ${match[2]}`, "", "", match[3]]);
  } else if ((match = ratioLine.exec(line))) {
    // What follows the ratio's parenthesis, without a closing one left over from it.
    let extra = match[5].replace(/^,\s*/, "").trim();
    if (!extra.includes("(")) extra = extra.replace(/\)$/, "");
    rows.push([`${heading}: ${match[1]}`, match[2] + (extra ? `, ${extra}` : ""), baseline, match[3], match[4] ?? ""]);
  } else if ((match = plainLine.exec(line))) {
    baseline = `${match[1]} ${match[2]}`;
  } else if (/^\S/.test(line) && !line.startsWith("median of runs")) {
    heading = line.trim();
    baseline = "";
  }
}

if (soak.faultFailures !== undefined) {
  rows.push([`fault soak of ${soak.orders} orders: jobs failed only by an injected passing fault`, soak.faultFailures, "", "", "0"]);
}
if (soak.steady && soak.end) {
  for (const [which, name] of [
    ["program", "the program"],
    ["web", "its web process"],
  ]) {
    rows.push([
      `fault soak of ${soak.orders} orders: resident memory of ${name} at the end`,
      `${soak.end[which]} MiB`,
      `${soak.steady.when} ${soak.steady[which]} MiB`,
      (soak.end[which] / soak.steady[which]).toFixed(2),
      "<= 1.10x",
    ]);
  }
}

const cell = (text) => String(text).replaceAll("|", "\\|");
console.log("| measure | program | compared with | ratio | goal |");
console.log("|---|---|---|---|---|");
for (const row of rows) console.log(`| ${row.map(cell).join(" | ")} |`);

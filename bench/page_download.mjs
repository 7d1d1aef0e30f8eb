// A result file as the page holds it: docker_download_from_container of a file, taken into the
// program's page as one Uint8Array (as the page's command wrapper takes it) and checked byte by
// byte, against `docker cp` of the same file; the memory that the program and its web processes
// add during the first download (resident memory, and the memory files they hold, which no
// process's resident memory shows while none maps them); and a file of 1 GiB, which must reach
// the page.
//   node bench/page_download.mjs [ROUNDS] [MIB]

import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync, readlinkSync, rmSync, statSync } from "node:fs";

import { startEngineProxy } from "../tools/driver/engine-proxy.mjs";
import { programEnv, scratchDir, startDriver, startSession, startXvfb } from "../tools/driver/harness.mjs";

const rounds = Number(process.argv[2] ?? "3");
const mib = Number(process.argv[3] ?? "256");
const image = "kelu-test/jobs:1";
const docker = (...args) => execFileSync("docker", args, { encoding: "utf8" }).trim();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// A stopped job container holding /tmp/result.bin, made by the test job image.
function fileContainer(name, script, bytes) {
  docker("run", "-d", "--name", name, "-e", `JOB_SCRIPT=${script}`, "-e", `JOB_FILE_BYTES=${bytes}`, image);
  docker("wait", name);
  return name;
}

// The processes' resident memory and the memory files that they hold open, each file counted
// once however many of them hold it.
function memoryMiB(pids) {
  let bytes = 0;
  const files = new Map();
  for (const pid of pids) {
    try {
      bytes += 1024 * Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]);
      for (const fd of readdirSync(`/proc/${pid}/fd`)) {
        const path = `/proc/${pid}/fd/${fd}`;
        if (!readlinkSync(path).startsWith("/memfd:")) continue;
        const file = statSync(path);
        files.set(`${file.dev}:${file.ino}`, file.blocks * 512);
      }
    } catch {
      // The process, or the file, ended meanwhile.
    }
  }
  for (const size of files.values()) bytes += size;
  return bytes / (1024 * 1024);
}

// The page's read of one file: seconds from the call to the bytes held, the count, and whether
// they are the file's (byte k is k mod 256 with `pattern`, else all zero).
const pageRead = `
  const [container, path, pattern] = arguments;
  const done = arguments[arguments.length - 1];
  (async () => {
    const start = performance.now();
    const { stream, size } = await window.__KELU_IPC__.invoke("docker_download_from_container", { container, path });
    const bytes = await window.__KELU_IPC__.takeBytes(stream);
    const seconds = (performance.now() - start) / 1000;
    let ok = bytes instanceof Uint8Array && bytes.length === size;
    for (let k = 0; ok && k < size; k += 1) ok = bytes[k] === (pattern ? k & 255 : 0);
    done({ seconds, size: bytes.length, ok });
  })().catch((error) => done({ error: String(error) }));`;

// The program reaches the engine through the proxy that gives older engines its API prefix.
const engine = await startEngineProxy();
const xvfb = await startXvfb();
const home = scratchDir();
const driver = await startDriver(programEnv(xvfb.display, home.dir, { DOCKER_HOST: engine.address }));
const containers = [];
let session;
try {
  session = await startSession(driver);
  await session.command("POST", "/timeouts", { script: 600000 });
  const name = `zorvane-bench-page-file-${process.pid}`;
  containers.push(fileContainer(name, "file", mib * 1024 * 1024));
  const copy = `/tmp/kelu-bench-${process.pid}.bin`;
  const cli = [];
  const page = [];
  let peak = 0;
  let checked = true;
  for (let round = 0; round < rounds; round += 1) {
    const start = performance.now();
    docker("cp", `${name}:/tmp/result.bin`, copy);
    cli.push((performance.now() - start) / 1000);
    rmSync(copy, { force: true });

    const pids = driver.programs();
    const before = memoryMiB(pids);
    let highest = before;
    const sampler = setInterval(() => {
      highest = Math.max(highest, memoryMiB(pids));
    }, 20);
    const read = await session.executeAsync(pageRead, [name, "/tmp/result.bin", true]);
    clearInterval(sampler);
    if (read.error !== undefined) throw new Error(`the page's read failed: ${read.error}`);
    checked &&= read.ok && read.size === mib * 1024 * 1024;
    page.push(read.seconds);
    if (round === 0) peak = highest - before;
  }
  const big = `zorvane-bench-page-gib-${process.pid}`;
  containers.push(fileContainer(big, "sparse-file", 1024 * 1024 * 1024));
  const gib = await session.executeAsync(pageRead, [big, "/tmp/result.bin", false]);
  const goal = 2 * mib + 64;
  console.log(`download of a ${mib} MiB file into the page, median of ${rounds} rounds`);
  console.log(`  docker cp                        ${median(cli).toFixed(3)} s`);
  console.log(
    `  docker_download_from_container   ${median(page).toFixed(3)} s  (${(median(page) / median(cli)).toFixed(2)}x, ` +
      `goal <= 1.2x; bytes ${checked ? "checked" : "NOT the file's"}, memory added ${peak.toFixed(0)} MiB, goal <= ${goal} MiB)`,
  );
  console.log(
    gib.error === undefined && gib.ok
      ? `a file of 1 GiB reaches the page in ${gib.seconds.toFixed(3)} s`
      : `a file of 1 GiB does NOT reach the page: ${gib.error ?? `${gib.size} bytes`}`,
  );
} finally {
  for (const name of containers) docker("rm", "-f", name);
  await session?.end().catch(() => {});
  driver.stop();
  xvfb.stop();
  home.remove();
  await engine.stop();
}

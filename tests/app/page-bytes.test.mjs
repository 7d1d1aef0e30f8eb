// The bytes of a command's answer reaching the page of the real program: result files of real job
// containers, downloaded through the engine (by the test proxy) into the page as one Uint8Array
// each, taken once; and a download whose archive is cut off on its way, which fails the page's
// read with the cause. The page takes them as its command wrapper does: the command's answer
// names the stream, the bridge's takeBytes hands over its bytes.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { startEngineProxy } from "../../tools/driver/engine-proxy.mjs";
import { programEnv, scratchDir, startDriver, startSession, startXvfb } from "../../tools/driver/harness.mjs";
import { docker } from "../../tools/driver/node-flow.mjs";

const image = "kelu-test/jobs:1";
const notOffered = "No bytes are offered as ";

// A stopped job container of this test whose job wrote /tmp/result.bin of `bytes` bytes (byte k
// is k mod 256).
function fileContainer(name, bytes) {
  docker("run", "-d", "--name", name, "-e", "JOB_SCRIPT=file", "-e", `JOB_FILE_BYTES=${bytes}`, image);
  docker("wait", name);
  return name;
}

// The page downloads `path` of `container` and takes its bytes, then tries to take them again:
// what it holds, or the text it failed with.
const pageDownload = `
  const [container, path] = arguments;
  const done = arguments[arguments.length - 1];
  (async () => {
    const ipc = window.__KELU_IPC__;
    const { stream, size } = await ipc.invoke("docker_download_from_container", { container, path });
    let bytes;
    try {
      bytes = await ipc.takeBytes(stream);
    } catch (error) {
      return done({ size, failure: String(error) });
    }
    let pattern = true;
    for (let k = 0; pattern && k < bytes.length; k += 1) pattern = bytes[k] === (k & 255);
    let again;
    try {
      await ipc.takeBytes(stream);
      again = "taken again";
    } catch (error) {
      again = String(error).replace(stream, "{stream}");
    }
    done({
      size,
      length: bytes.length,
      array: bytes instanceof Uint8Array && bytes.buffer.byteLength === bytes.length,
      pattern,
      again,
    });
  })().catch((error) => done({ error: String(error) }));`;

let xvfb;
let home;
let engine;
let driver;
let session;
const containers = [];

before(async () => {
  xvfb = await startXvfb();
  home = scratchDir();
  engine = await startEngineProxy();
  driver = await startDriver(programEnv(xvfb.display, home.dir, { DOCKER_HOST: engine.address }));
  session = await startSession(driver);
});

after(async () => {
  for (const name of containers) docker("rm", "-f", name);
  await session?.end();
  driver?.stop();
  xvfb?.stop();
  home?.remove();
  await engine?.stop();
});

describe("an answer's bytes", () => {
  const name = `zorvane-apptest-bytes-${process.pid}`;
  before(() => containers.push(fileContainer(name, 3 * 1024 * 1024 + 17)));

  for (const { what, path, length } of [
    { what: "a result file of a few MiB", path: "/tmp/result.bin", length: 3 * 1024 * 1024 + 17 },
    // A folder's first member is the folder itself, which holds no bytes.
    { what: "a folder, as no bytes", path: "/tmp", length: 0 },
  ]) {
    test(`reach the page in one array, once: ${what}`, async () => {
      const read = await session.executeAsync(pageDownload, [name, path]);
      assert.deepEqual(read, {
        size: length,
        length,
        array: true,
        pattern: true,
        again: `${notOffered}{stream}`,
      });
    });
  }

  test("that are cut off on their way fail the page's read with the cause", async () => {
    engine.cutNextAnswer(/\/archive\?/, 256 * 1024);
    const read = await session.executeAsync(pageDownload, [name, "/tmp/result.bin"]);
    assert.equal(read.size, 3 * 1024 * 1024 + 17);
    assert.equal(read.failure, "Docker error: the engine closed the connection in the middle of the answer");
  });
});

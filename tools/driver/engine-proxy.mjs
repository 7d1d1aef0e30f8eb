// A proxy of our own between the program and the engine's socket; the program reaches the
// engine through it (DOCKER_HOST). It rewrites the program's "/v1.47" prefix to the engine's
// own API version when the engine is older (Debian's serves 1.41 at most), and lets a test cut
// the program's engine connections in the middle of a run, cut one answer off after so many
// bytes, or keep the engine away for a while as an engine restart does, without touching the
// engine that everyone shares.
//
// It listens on a Unix socket of its own, or on a free loopback TCP port with `{ tcp: true }`
// (for programs whose sockets have no Unix family, such as Windows programs under Wine).
//
// Each request of the program comes on a connection of its own: the proxy reads the first
// request head of a connection, forwards it with its target rewritten, then passes the rest
// of the connection through byte for byte (bodies and upgraded streams alike).

import { mkdtempSync, rmSync } from "node:fs";
import { createConnection, createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

const clientPrefix = "/v1.47/";
const headEnd = "\r\n\r\n";
const headLimit = 64 * 1024;

export function realEngineSocket() {
  const host = process.env.DOCKER_HOST ?? "";
  return host.startsWith("unix://") ? host.slice("unix://".length) : "/var/run/docker.sock";
}

// The engine's highest API version, as "1.41".
async function engineVersion(socketPath) {
  const answer = await fetchOverSocket(socketPath, "GET /version HTTP/1.1\r\nHost: engine\r\nConnection: close\r\n\r\n");
  const body = answer.slice(answer.indexOf(headEnd) + headEnd.length);
  const start = body.indexOf("{");
  return JSON.parse(body.slice(start, body.lastIndexOf("}") + 1)).ApiVersion;
}

function fetchOverSocket(socketPath, request) {
  return new Promise((resolve, reject) => {
    const socket = createConnection(socketPath);
    let text = "";
    socket.on("error", reject);
    socket.on("data", (chunk) => (text += chunk));
    socket.on("end", () => resolve(text));
    socket.write(request);
  });
}

function isOlder(version, than) {
  const [major, minor] = version.split(".").map(Number);
  const [thanMajor, thanMinor] = than.split(".").map(Number);
  return major < thanMajor || (major === thanMajor && minor < thanMinor);
}

export async function startEngineProxy(engineSocket = realEngineSocket(), { tcp = false } = {}) {
  const version = await engineVersion(engineSocket);
  const enginePrefix = isOlder(version, "1.47") ? `/v${version}/` : clientPrefix;
  const dir = tcp ? undefined : mkdtempSync(join(tmpdir(), "kelu-engine-proxy-"));
  const path = tcp ? undefined : join(dir, "engine.sock");
  const open = new Set();
  let refusing = false;
  // The next request whose target matches `target` gets only `after` bytes of its answer.
  let cut;

  const server = createServer((client) => {
    if (refusing) {
      client.destroy();
      return;
    }
    const pair = { client, engine: undefined };
    open.add(pair);
    const close = () => {
      open.delete(pair);
      client.destroy();
      pair.engine?.destroy();
    };
    client.on("error", close).on("close", close);
    let head = Buffer.alloc(0);
    const readHead = (chunk) => {
      head = Buffer.concat([head, chunk]);
      const end = head.indexOf(headEnd);
      if (end === -1) {
        if (head.length > headLimit) close();
        return;
      }
      client.off("data", readHead);
      client.pause();
      const lineEnd = head.indexOf("\r\n");
      const [method, target, protocol] = head.subarray(0, lineEnd).toString("latin1").split(" ");
      const forwarded = target.startsWith(clientPrefix) ? enginePrefix + target.slice(clientPrefix.length) : target;
      const engine = createConnection(engineSocket);
      pair.engine = engine;
      engine.on("error", close).on("close", close);
      engine.write(`${method} ${forwarded} ${protocol}`);
      engine.write(head.subarray(lineEnd));
      client.pipe(engine);
      const cutting = cut?.target.test(target) ? cut : undefined;
      if (cutting) {
        cut = undefined;
        let left = cutting.after;
        engine.on("data", (chunk) => {
          if (left <= 0) return;
          const part = chunk.subarray(0, left);
          left -= part.length;
          if (left > 0) return void client.write(part);
          // The client's end is flushed before its connection goes.
          engine.off("close", close);
          engine.destroy();
          client.end(part);
        });
      } else {
        engine.pipe(client);
      }
      client.resume();
    };
    client.on("data", readHead);
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    if (tcp) server.listen(0, "127.0.0.1", resolve);
    else server.listen(path, resolve);
  });

  const dropAll = () => {
    for (const { client, engine } of open) {
      client.destroy();
      engine?.destroy();
    }
    open.clear();
  };

  return {
    address: tcp ? `tcp://127.0.0.1:${server.address().port}` : `unix://${path}`,
    // Cuts every open connection; new ones go through.
    dropConnections: dropAll,
    // Ends the answer to the next request whose target matches `target` (a RegExp) after its
    // first `after` bytes (head included), as an engine that goes away in the middle does.
    cutNextAnswer: (target, after) => {
      cut = { target, after };
    },
    // Cuts every open connection and refuses new ones for `ms`, as a restarting engine does.
    outage: (ms) =>
      new Promise((resolve) => {
        refusing = true;
        dropAll();
        setTimeout(() => {
          refusing = false;
          resolve();
        }, ms);
      }),
    stop: async () => {
      dropAll();
      await new Promise((resolve) => server.close(resolve));
      if (dir) rmSync(dir, { recursive: true, force: true });
    },
  };
}

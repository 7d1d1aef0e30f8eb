import assert from "node:assert/strict";
import { after, afterEach, before, describe, it } from "node:test";
import { login, loginBody, memberToken, postBackend } from "./support/page-client.ts";
import { closeSockets, jobSocket, next } from "./support/sockets.ts";
import { startTestNet, type TestNet } from "./support/testnet.ts";

let testNet: TestNet;
let token: string;
before(async () => {
  testNet = await startTestNet();
  token = await memberToken(testNet);
});
afterEach(async () => {
  closeSockets();
  await testNet.control("POST", "faults", { clear: true });
});
after(() => testNet.net.stop());

const setFault = async (fault: Record<string, unknown>) => {
  const reply = await testNet.control("POST", "faults", fault);
  assert.equal(reply.status, 200, reply.body.toString());
};
const memberInfo = () => postBackend(testNet, "/v2/api/member/info", { token });

describe("faults: HTTP endpoints", () => {
  const statusCases: [fault: Record<string, unknown>, body: Record<string, unknown>][] = [
    [
      { status: 503, detail: "Maintenance" },
      { status: 503, detail: "Maintenance" },
    ],
    [
      { status: 404, message: "Member gone" },
      { status: 404, message: "Member gone" },
    ],
    [{ status: 429 }, { status: 429 }],
  ];
  for (const [fault, body] of statusCases) {
    it(`answers ${JSON.stringify(fault)} in place of the endpoint, and records it`, async () => {
      await setFault({ endpoint: "/v2/api/member/info", ...fault });
      const reply = await memberInfo();
      assert.equal(reply.status, fault.status);
      assert.deepEqual(reply.json(), body);
      const { records } = (await testNet.control("GET", "records")).json();
      assert.deepEqual(records.at(-1).verdict, {
        accepted: false,
        status: fault.status,
        reason: `fault: status ${fault.status}`,
      });
    });
  }

  it("applies a fault the given number of times, then serves again", async () => {
    await setFault({ endpoint: "/v2/api/member/info", status: 500, times: 2 });
    const statuses = [];
    for (let i = 0; i < 3; i += 1) statuses.push((await memberInfo()).status);
    assert.deepEqual(statuses, [500, 500, 200]);
  });

  it("delays the answer", async () => {
    await setFault({ endpoint: "/v2/api/member/info", delay_ms: 300 });
    const started = Date.now();
    const reply = await memberInfo();
    assert.equal(reply.status, 200);
    assert.ok(Date.now() - started >= 290, `answered after ${Date.now() - started} ms`);
  });

  it("drops the connection without an answer", async () => {
    await setFault({ endpoint: "/v2/api/member/info", drop: true, times: 1 });
    await assert.rejects(memberInfo(), /socket hang up|ECONNRESET/);
    assert.equal((await memberInfo()).status, 200);
  });

  it("fails the account login in the account service's envelope", async () => {
    await setFault({ endpoint: "/v2/api/account/login", status: 500, message: "Service down" });
    const reply = await login(testNet, loginBody({ email: "demo@localnet.test" }, "demo-pass-1"));
    assert.equal(reply.status, 500);
    assert.deepEqual(reply.json(), { status: 500, message: "Service down", errors: null });
  });

  it("turns down a fault it cannot apply", async () => {
    for (const fault of [
      { status: 503 },
      { endpoint: "/x", status: 99 },
      { endpoint: "/x", detail: "only" },
      { endpoint: "/x", delay_ms: -1 },
    ]) {
      assert.equal((await testNet.control("POST", "faults", fault)).status, 400, JSON.stringify(fault));
    }
  });
});

describe("faults: job channel", () => {
  it("refuses the CONNECT with the given message, and the client does not retry", async () => {
    await setFault({ endpoint: "job-socket", refuse_connect: "Server busy" });
    const socket = jobSocket(testNet);
    const [error] = (await next(socket, "connect_error")) as [Error];
    assert.equal(error.message, "Server busy");
    assert.equal(socket.active, false);
  });

  it("delays the CONNECT", async () => {
    await setFault({ endpoint: "job-socket", delay_ms: 300 });
    const started = Date.now();
    await next(jobSocket(testNet), "connect");
    assert.ok(Date.now() - started >= 290);
  });

  it("drops the handshake; the client retries and gets through once the fault is spent", async () => {
    await setFault({ endpoint: "job-socket", drop: true, times: 1 });
    const socket = jobSocket(testNet);
    await next(socket, "connect_error");
    await next(socket, "connect");
  });
});

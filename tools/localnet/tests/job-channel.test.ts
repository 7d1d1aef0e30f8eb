import assert from "node:assert/strict";
import { after, afterEach, before, describe, it } from "node:test";
import { closeSockets, JOB_HEADERS, jobAuth, jobSocket, next } from "./support/sockets.ts";
import { eventually, startTestNet, type TestNet } from "./support/testnet.ts";

let testNet: TestNet;
before(async () => {
  testNet = await startTestNet();
});
afterEach(closeSockets);
after(() => testNet.net.stop());

const jobNodes = async () => (await testNet.control("GET", "state")).json().jobNodes;

describe("job channel: connection", () => {
  it("accepts the app's auth record and polling headers", async () => {
    const socket = jobSocket(testNet);
    await next(socket, "connect");
    assert.deepEqual(await jobNodes(), [{ socketId: socket.id, deviceToken: "lnt-dev-test", models: null }]);
    const { records } = (await testNet.control("GET", "records")).json();
    const connect = records.find((record: any) => record.service === "job-socket" && record.method === "CONNECT");
    assert.deepEqual(JSON.parse(connect.body), jobAuth(testNet));
    assert.equal(connect.verdict.accepted, true);
  });

  it("accepts a device token of null", async () => {
    await next(jobSocket(testNet, { auth: jobAuth(testNet, null) }), "connect");
  });

  const refused: [what: string, auth: (good: Record<string, unknown>) => Record<string, unknown>][] = [
    ["a wrong password", (good) => ({ ...good, password: "Job0LocalnetTest0021" })],
    [
      "the QR server's account",
      (good) => ({
        ...good,
        username: testNet.settings.appSocket.username,
        password: testNet.settings.appSocket.password,
      }),
    ],
    ["another service name", (good) => ({ ...good, service: "PLIMSO-FLUTTER-APP-DEV" })],
    ["a device token that is a number", (good) => ({ ...good, deviceToken: 7 })],
    ["no auth record", () => ({})],
  ];
  for (const [what, auth] of refused) {
    it(`refuses the CONNECT with ${what}, and the client does not retry`, async () => {
      const socket = jobSocket(testNet, { auth: auth(jobAuth(testNet)) });
      const [error] = (await next(socket, "connect_error")) as [Error];
      assert.equal(error.message, "Unauthorized");
      assert.equal(socket.active, false);
    });
  }

  for (const [name, value] of [
    ["my-platform", "linux"],
    ["app-version", undefined],
  ] as const) {
    it(`refuses the long-polling handshake with ${value === undefined ? `no ${name}` : `${name} ${value}`}`, async () => {
      const headers: Record<string, string> = { ...JOB_HEADERS };
      if (value === undefined) delete headers[name];
      else headers[name] = value;
      const socket = jobSocket(testNet, { extraHeaders: headers, reconnection: false });
      await next(socket, "connect_error");
      const { records } = (await testNet.control("GET", "records")).json();
      const handshake = records.filter((record: any) => record.service === "job-socket").at(-1);
      assert.deepEqual(handshake.verdict, {
        accepted: false,
        status: 403,
        reason: `${value === undefined ? "Missing" : "Invalid"} header ${name}`,
      });
    });
  }
});

describe("job channel: events", () => {
  it("delivers a pushed order to a connected client, as an object or as its JSON text", async () => {
    const socket = jobSocket(testNet);
    await next(socket, "connect");
    const arriving = next(socket, "new_order");
    const pushed = (
      await testNet.control("POST", "orders", { order: { reward: 2.25, dockerConfig: { env: ["MODE=result"] } } })
    ).json();
    assert.equal(pushed.delivered, 1);
    const [order] = (await arriving) as [any];
    assert.deepEqual(order, pushed.order);
    assert.equal(order.reward, 2.25);
    assert.deepEqual(order.dockerConfig, {
      image: "127.0.0.1:5000/kelu-test/object-detection:v1",
      env: ["MODE=result"],
    });
    for (const field of ["id", "orderId", "payload", "title", "icon"])
      assert.equal(typeof order[field], "string", field);

    const arrivingText = next(socket, "new_order");
    const asText = (await testNet.control("POST", "orders", { as_text: true })).json();
    const [text] = await arrivingText;
    assert.equal(typeof text, "string");
    assert.equal(text, asText.order);
  });

  it("sends raw values unchanged, for orders the app must refuse", async () => {
    const socket = jobSocket(testNet);
    await next(socket, "connect");
    const raw = { id: "x", reward: "1" };
    const arriving = next(socket, "new_order");
    await testNet.control("POST", "orders", { raw });
    assert.deepEqual(await arriving, [raw]);
  });

  it("takes register as the JSON text of the model list", async () => {
    const socket = jobSocket(testNet);
    await next(socket, "connect");
    socket.emit("register", JSON.stringify({ models: ["OBJECT_DETECTION", "OBJECT_DETECTION"] }));
    const nodes = await eventually(jobNodes, (list) => list[0]?.models !== null);
    assert.deepEqual(nodes[0].models, ["OBJECT_DETECTION", "OBJECT_DETECTION"]);
  });

  for (const [what, args] of [
    ["an object", [{ models: [] }]],
    ["text that is not the model list", ['{"models":"OBJECT_DETECTION"}']],
  ] as const) {
    it(`answers register with ${what} by an error event`, async () => {
      const socket = jobSocket(testNet);
      await next(socket, "connect");
      socket.emit("register", ...args);
      assert.deepEqual(await next(socket, "error"), [{ message: 'register expects the JSON text {"models":[...]}' }]);
    });
  }
});

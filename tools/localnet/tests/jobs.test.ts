import assert from "node:assert/strict";
import { after, afterEach, before, describe, it } from "node:test";
import { memberToken, postBackend, uploadResult } from "./support/page-client.ts";
import { appAuth, closeSockets, connect, next } from "./support/sockets.ts";
import { startTestNet, type TestNet } from "./support/testnet.ts";

let testNet: TestNet;
let token: string;
before(async () => {
  testNet = await startTestNet();
  token = await memberToken(testNet);
});
afterEach(closeSockets);
after(() => testNet.net.stop());

const state = async () => (await testNet.control("GET", "state")).json();

describe("jobs: polling source and completion", () => {
  it("hands out queued orders in turn, then none", async () => {
    const first = (await testNet.control("POST", "poll-orders", { order: { reward: 3 } })).json().order;
    const second = (await testNet.control("POST", "poll-orders", {})).json().order;
    for (const expected of [first, second, null]) {
      const reply = await postBackend(testNet, "/api/v3/ai/start-job", { fields: { auto: true }, token });
      assert.equal(reply.status, 200);
      assert.deepEqual(reply.json().data, expected);
    }
  });

  it("credits an inline result once, by the order's id", async () => {
    const order = (await testNet.control("POST", "poll-orders", { order: { reward: 1.75 } })).json().order;
    await postBackend(testNet, "/api/v3/ai/start-job", { fields: { auto: true }, token });
    const before = (await state()).member.balance;

    const done = await postBackend(testNet, "/api/v3/ai/complete-job", {
      fields: { id: order.id, payload: { label: "cat" } },
      token,
    });
    assert.equal(done.status, 200);
    assert.deepEqual(done.json().data, { reward: 1.75 });
    const after = await state();
    assert.equal(after.member.balance, before + 1.75);
    assert.deepEqual(
      { ...after.completedJobs.at(-1), completedAt: undefined },
      {
        id: order.id,
        image: order.dockerConfig.image,
        reward: 1.75,
        form: "inline",
        output: { label: "cat" },
        completedAt: undefined,
      },
    );
    const balance = await postBackend(testNet, "/v2/api/member/balance", { token });
    assert.equal(balance.json().data.profileView.allKelu, after.member.balance);

    const again = await postBackend(testNet, "/api/v3/ai/complete-job", {
      fields: { id: order.id, payload: "x" },
      token,
    });
    assert.equal(again.status, 409);
    assert.equal(again.json().message, "Job already completed");
    assert.equal((await state()).member.balance, after.member.balance);
  });

  it("credits a result file by the order's payload, with the uploaded file's url", async () => {
    const order = (await testNet.control("POST", "poll-orders", { order: { reward: 0.5 } })).json().order;
    await postBackend(testNet, "/api/v3/ai/start-job", { fields: { auto: true }, token });
    const upload = await uploadResult(
      testNet,
      token,
      new Blob(["{}"], { type: "application/json" }),
      `${order.id}-out.json`,
    );
    const { url } = upload.json().data;

    const done = await postBackend(testNet, "/api/v6/prompt-app/complete-job", {
      fields: { payload: order.payload, resultUrl: url },
      token,
    });
    assert.equal(done.status, 200);
    assert.deepEqual(done.json().data, { item: { reward: 0.5 } });
    const job = (await state()).completedJobs.at(-1);
    assert.equal(job.form, "result-file");
    assert.equal(job.resultUrl, url);

    const history = (await postBackend(testNet, "/api/v5/history/training", { fields: { type: "ALL" }, token })).json()
      .data;
    assert.equal(history.histories[0].id, order.id);
    assert.equal(history.histories[0].type, "OBJECT_DETECTION");
    assert.deepEqual(
      history.types.map((type: any) => type.key),
      ["OBJECT_DETECTION"],
    );
  });

  it("answers 404 to a completion of a job it never handed out", async () => {
    for (const [path, fields] of [
      ["/api/v3/ai/complete-job", { id: "000000000000000000000000", payload: "x" }],
      ["/api/v6/prompt-app/complete-job", { payload: "never-issued", resultUrl: "http://127.0.0.1/x" }],
    ] as const) {
      const reply = await postBackend(testNet, path, { fields, token });
      assert.equal(reply.status, 404, path);
      assert.equal(reply.json().message, "Job not found");
    }
  });
});

describe("QR login", () => {
  it("sends login_qr_response to the socket of the device that asked for the code", async () => {
    const device = (await postBackend(testNet, "/v2/api/init/register-device")).json().data.device;
    const code = (await postBackend(testNet, "/v2/api/init/get-qr", { fields: { device } })).json().data.data
      .deviceQRCode;
    const mine = connect(testNet.net.urls.appSocket, { auth: appAuth(testNet, device) });
    const other = connect(testNet.net.urls.appSocket, { auth: appAuth(testNet, null) });
    await Promise.all([next(mine, "connect"), next(other, "connect")]);
    let otherGotOne = false;
    other.on("login_qr_response", () => (otherGotOne = true));

    const arriving = next(mine, "login_qr_response");
    const sent = (await testNet.control("POST", "qr-login", { deviceQRCode: code })).json();
    assert.equal(sent.delivered, 1);
    const [payload] = (await arriving) as [{ accessToken: string }];
    assert.deepEqual(payload, { accessToken: sent.accessToken });
    assert.equal(otherGotOne, false);

    const member = await postBackend(testNet, "/v2/api/member/info", { token: payload.accessToken });
    assert.equal(member.status, 200);
  });

  it("refuses a QR code it never issued", async () => {
    const reply = await testNet.control("POST", "qr-login", { deviceQRCode: "0".repeat(32) });
    assert.equal(reply.status, 400);
  });
});

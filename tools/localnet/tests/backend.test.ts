import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { sign } from "../src/signature.ts";
import { request } from "./support/http.ts";
import { memberToken, postBackend, signedFields, uploadResult, type BackendCall } from "./support/page-client.ts";
import { startTestNet, type TestNet } from "./support/testnet.ts";

let testNet: TestNet;
before(async () => {
  testNet = await startTestNet();
});
after(() => testNet.net.stop());

async function lastRecord() {
  const { records } = (await testNet.control("GET", "records")).json();
  return records.at(-1);
}

describe("backend: a correctly signed request", () => {
  it("is accepted, answered in the envelope and recorded with its exact body and headers", async () => {
    const reply = await postBackend(testNet, "/v2/api/init/register-device");
    assert.equal(reply.status, 200);
    const device = reply.json().data.device;
    assert.match(device, /^lnt-dev-/);

    const record = await lastRecord();
    assert.equal(record.service, "backend");
    assert.equal(record.method, "POST");
    assert.equal(record.path, "/v2/api/init/register-device");
    assert.deepEqual(record.verdict, { accepted: true, status: 200 });
    const signal = record.headers.find(([name]: [string]) => name === "Signal")[1];
    assert.equal(signal, sign(testNet.settings.signingKeys.kelu, record.body, "hex"));
    assert.ok(record.body.startsWith('{"request_id":'));
  });

  it("carries the payload members the page reads", async () => {
    const token = await memberToken(testNet);
    const cases: [path: string, fields: Record<string, unknown>, read: (data: any) => unknown, expected: unknown][] = [
      ["/v2/api/init/app-config", {}, (data) => typeof data.aboutUsWebviewUrl.tabAboutUs, "string"],
      ["/v2/api/init/get-qr", {}, (data) => typeof data.data.deviceQRCode, "string"],
      ["/v2/api/member/info", {}, (data) => data.memberInfo.email, "demo@localnet.test"],
      ["/v2/api/member/balance", {}, (data) => typeof data.profileView.allKelu, "number"],
      ["/api/v5/prompt-app/config-models", {}, (data) => data.items[0].id, "OBJECT_DETECTION_Yvm5HpozEH"],
      [
        "/api/v5/prompt-app/update-download",
        { modelId: "OBJECT_DETECTION_Yvm5HpozEH" },
        (data) => typeof data,
        "object",
      ],
      ["/api/v5/ql-node/history", {}, (data) => data.item[0].status, "VERIFIED"],
      ["/api/v5/history/training", { type: "ALL" }, (data) => Array.isArray(data.histories), true],
    ];
    for (const [path, fields, read, expected] of cases) {
      const reply = await postBackend(testNet, path, { fields, token });
      assert.equal(reply.status, 200, `${path}: ${reply.body}`);
      assert.equal(read(reply.json().data), expected, path);
    }
  });

  it("names the default model's image in the local test registry", async () => {
    const { data } = (await postBackend(testNet, "/api/v5/prompt-app/config-models")).json();
    assert.equal(data.items[0].dockerName, "127.0.0.1:5000/kelu-test/object-detection:v1");
  });
});

describe("backend: requests a real backend turns down", () => {
  const signedBy = (key: string, encode: (signal: string) => string = (signal) => signal) => {
    const rawBody = JSON.stringify(signedFields());
    return { rawBody, headers: { Signal: encode(sign(key, rawBody, "hex")) } };
  };
  const withBody = (edit: (body: string) => string) => ({ rawBody: edit(JSON.stringify(signedFields())) });
  const cases: [what: string, call: () => BackendCall, status: number, message: string][] = [
    ["no Signal", () => ({ headers: { Signal: null } }), 403, "Missing Signal"],
    [
      "a Signal under the development key",
      () => signedBy("kelu-dev-made-up-localnet-signing-key-01"),
      403,
      "Invalid Signal",
    ],
    [
      "an upper-case hex Signal",
      () => signedBy(testNet.settings.signingKeys.kelu, (s) => s.toUpperCase()),
      403,
      "Invalid Signal",
    ],
    ["no Apikey", () => ({ headers: { Apikey: null } }), 403, "Missing Apikey"],
    ["a wrong Apikey", () => ({ headers: { Apikey: "lnt_abc123_LocalnetKey0_Test008" } }), 403, "Invalid Apikey"],
    ["no appVersion", () => ({ headers: { appVersion: null } }), 400, "Missing header appversion"],
    ["a wrong appPlatform", () => ({ headers: { appPlatform: "linux" } }), 400, "Invalid header appplatform"],
    [
      "a wrong client identifier",
      () => ({ headers: { "kelu-ai-network": "000000000000000000" } }),
      400,
      "Invalid header kelu-ai-network",
    ],
    [
      "a text/plain body",
      () => ({ headers: { "Content-Type": "text/plain" } }),
      400,
      "Content-Type must be application/json",
    ],
    ["a body without the signed fields", () => ({ rawBody: "{}" }), 400, "request_id is missing or malformed"],
    ["a body that is a list", () => ({ rawBody: "[]" }), 400, "Body must be a JSON object"],
    [
      "a request id in upper case",
      () => withBody((b) => b.replace(/"request_id":"[^"]+"/, (m) => m.toUpperCase())),
      400,
      "request_id is missing or malformed",
    ],
    [
      "timeZoneMiniSeconds as a text",
      () => withBody((b) => b.replace(/"timeZoneMiniSeconds":(\d+)/, '"timeZoneMiniSeconds":"$1"')),
      400,
      "timeZoneMiniSeconds is missing or malformed",
    ],
    [
      "a time zone offset with a sign",
      () => withBody((b) => b.replace('"07:00"', '"+07:00"')),
      400,
      "timeZoneOffset is missing or malformed",
    ],
  ];
  for (const [what, call, status, message] of cases) {
    it(`answers ${status} "${message}" to ${what}`, async () => {
      const reply = await postBackend(testNet, "/v2/api/init/app-config", call());
      assert.equal(reply.status, status);
      assert.equal(reply.json().message, message);
      const record = await lastRecord();
      assert.deepEqual(record.verdict, { accepted: false, status, reason: message });
    });
  }

  it("answers 401 to member and job calls without a session, and serves them with one", async () => {
    const token = await memberToken(testNet);
    const paths = ["/v2/api/member/info", "/v2/api/member/balance", "/api/v3/ai/start-job", "/api/v5/ql-node/history"];
    for (const path of paths) {
      const fields = path === "/api/v3/ai/start-job" ? { auto: true } : {};
      for (const [token_, status] of [
        [undefined, 401],
        ["lnt-at-never-issued", 401],
        [token, 200],
      ] as const) {
        const reply = await postBackend(testNet, path, { fields, ...(token_ === undefined ? {} : { token: token_ }) });
        assert.equal(reply.status, status, `${path} with ${token_ ?? "no token"}`);
      }
    }
  });

  it("checks each endpoint's own fields", async () => {
    const token = await memberToken(testNet);
    const cases: [path: string, fields: Record<string, unknown>, message: string][] = [
      ["/api/v3/ai/start-job", { auto: "true" }, "auto must be true"],
      ["/api/v5/prompt-app/update-download", {}, "modelId is missing or malformed"],
      ["/api/v6/prompt-app/complete-job", { payload: "p" }, "resultUrl is missing or malformed"],
      ["/api/v3/ai/complete-job", { id: "x", payload: null }, "payload is missing"],
      ["/api/v5/history/training", {}, "type is missing or malformed"],
    ];
    for (const [path, fields, message] of cases) {
      const reply = await postBackend(testNet, path, { fields, token });
      assert.equal(reply.status, 400, path);
      assert.equal(reply.json().message, message, path);
    }
  });

  it("answers 404 to an unknown path and 405 to another method", async () => {
    assert.equal((await postBackend(testNet, "/v2/api/init/nothing")).status, 404);
    const reply = await request(`${testNet.net.urls.backend}/v2/api/init/app-config`);
    assert.equal(reply.status, 405);
  });
});

describe("backend: CORS for the page's origin", () => {
  it("answers the preflight with the page's custom headers allowed", async () => {
    const reply = await request(`${testNet.net.urls.backend}/v2/api/member/info`, {
      method: "OPTIONS",
      headers: [
        ["Origin", "kelu-app://localhost"],
        ["Access-Control-Request-Method", "POST"],
        ["Access-Control-Request-Headers", "apikey,signal,authorization,content-type"],
      ],
    });
    assert.equal(reply.status, 204);
    assert.equal(reply.headers["access-control-allow-origin"], "kelu-app://localhost");
    const allowed = String(reply.headers["access-control-allow-headers"]).toLowerCase().split(", ");
    for (const name of [
      "authorization",
      "signal",
      "apikey",
      "account-service-name",
      "appplatform",
      "appversionnumber",
      "kelu-ai-network",
      "appversion",
      "content-type",
    ]) {
      assert.ok(allowed.includes(name), name);
    }
    const answer = await postBackend(testNet, "/v2/api/init/app-config", {
      headers: { Origin: "kelu-app://localhost" },
    });
    assert.equal(answer.headers["access-control-allow-origin"], "kelu-app://localhost");
  });
});

describe("backend: result upload", () => {
  it("accepts a multipart form signed as {} and serves the file at the answered url", async () => {
    const token = await memberToken(testNet);
    const bytes = Buffer.from("result bytes \u00e9");
    const reply = await uploadResult(testNet, token, new Blob([bytes], { type: "image/png" }), "job1-out.png");
    assert.equal(reply.status, 200, reply.body.toString());
    const { url } = reply.json().data;
    assert.ok(url.startsWith(testNet.net.urls.backend), url);
    const served = await request(url);
    assert.equal(served.headers["content-type"], "image/png");
    assert.deepEqual(served.body, bytes);

    const record = await lastRecord();
    assert.equal(record.body, null);
    assert.deepEqual(record.form.files, [
      { field: "file", name: "job1-out.png", type: "image/png", size: bytes.length },
    ]);
    assert.equal(record.form.fields.lang, "en-US");
  });

  it("refuses a multipart form signed over anything but {}", async () => {
    const token = await memberToken(testNet);
    const reply = await uploadResult(testNet, token, new Blob(["x"]), "a.txt", "");
    assert.equal(reply.status, 403);
    assert.equal(reply.json().message, "Invalid Signal");
  });
});

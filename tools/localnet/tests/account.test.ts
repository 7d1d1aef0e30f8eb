import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { sign } from "../src/signature.ts";
import { ACCOUNT_SERVICE_NAME } from "../src/wire.ts";
import { request } from "./support/http.ts";
import { login, loginBody, loginHeaders, postBackend } from "./support/page-client.ts";
import { startTestNet, type TestNet } from "./support/testnet.ts";

let testNet: TestNet;
before(async () => {
  testNet = await startTestNet();
});
after(() => testNet.net.stop());

describe("account: login", () => {
  for (const identifier of [{ email: "demo@localnet.test" }, { phone: "0123456789" }]) {
    it(`signs the member in by ${Object.keys(identifier)[0]} with a token the backend accepts`, async () => {
      const reply = await login(testNet, loginBody(identifier, "demo-pass-1"));
      assert.equal(reply.status, 200);
      const answer = reply.json();
      assert.equal(answer.status, 200);
      assert.deepEqual(Object.keys(answer.data), ["accessToken", "refreshToken"]);
      const member = await postBackend(testNet, "/v2/api/member/info", { token: answer.data.accessToken });
      assert.equal(member.status, 200);
      assert.equal(member.json().data.accountId, "localnet-member-0001");
    });
  }

  it("answers the service's message to wrong credentials", async () => {
    for (const body of [
      loginBody({ email: "demo@localnet.test" }, "demo-pass-2"),
      loginBody({ phone: "0123456780" }, "demo-pass-1"),
    ]) {
      const reply = await login(testNet, body);
      assert.equal(reply.status, 401);
      assert.deepEqual(reply.json(), { status: 401, message: "Incorrect account or password", errors: null });
    }
  });

  const body = loginBody({ email: "demo@localnet.test" }, "demo-pass-1");
  const headerCases: [what: string, headers: () => [string, string][], status: number, message: string][] = [
    [
      "a hex Signal",
      () => loginHeaders(testNet.settings, body, { Signal: sign(testNet.settings.signingKeys.account, body, "hex") }),
      403,
      "Invalid Signal",
    ],
    [
      "a Signal under the development key",
      () =>
        loginHeaders(testNet.settings, body, { Signal: sign("account-dev-made-up-localnet-signing-", body, "base64") }),
      403,
      "Invalid Signal",
    ],
    [
      "no kelu-ai-network",
      () => loginHeaders(testNet.settings, body, { "kelu-ai-network": null }),
      400,
      "headers must be signal, servicename, appplatform, appversion, appbuildnumber, content-type, appversionnumber, kelu-ai-network in this order, not signal, servicename, appplatform, appversion, appbuildnumber, content-type, appversionnumber",
    ],
    [
      "the app's own version in appVersion",
      () => loginHeaders(testNet.settings, body, { appVersion: "0.2.1" }),
      400,
      "Invalid header appversion",
    ],
    [
      "servicename without its prefix",
      () => loginHeaders(testNet.settings, body, { servicename: ACCOUNT_SERVICE_NAME }),
      400,
      "Invalid header servicename",
    ],
    [
      "Signal sent last",
      () => {
        const headers = loginHeaders(testNet.settings, body);
        return [...headers.slice(1), headers[0]!];
      },
      400,
      "headers must be signal, servicename, appplatform, appversion, appbuildnumber, content-type, appversionnumber, kelu-ai-network in this order, not servicename, appplatform, appversion, appbuildnumber, content-type, appversionnumber, kelu-ai-network, signal",
    ],
  ];
  for (const [what, headers, status, message] of headerCases) {
    it(`answers ${status} to ${what}`, async () => {
      const reply = await login(testNet, body, headers());
      assert.equal(reply.status, status);
      assert.equal(reply.json().message, message);
    });
  }

  const bodyCases: [what: string, body: string, problem: string][] = [
    [
      "keys out of order",
      JSON.stringify({
        lang: "en-US",
        password: "demo-pass-1",
        timeRequest: "1",
        request_id: "0b7c5f2e-1111-4222-8333-444455556666",
        email: "demo@localnet.test",
      }),
      "keys must be password, lang, timeRequest, request_id and email or phone, in this order",
    ],
    [
      "both email and phone",
      JSON.stringify({ ...JSON.parse(body), phone: "0123456789" }),
      "keys must be password, lang, timeRequest, request_id and email or phone, in this order",
    ],
    [
      "timeRequest as a number",
      body.replace(/"timeRequest":"(\d+)"/, '"timeRequest":$1'),
      "timeRequest must be epoch milliseconds",
    ],
    ["JSON with spaces", JSON.stringify(JSON.parse(body), null, 1), "body must be compact JSON"],
    ["text that is not JSON", "password=demo-pass-1", "body must be a JSON object"],
  ];
  for (const [what, badBody, problem] of bodyCases) {
    it(`answers 400 with the problem in errors to a body with ${what}`, async () => {
      const reply = await login(testNet, badBody);
      assert.equal(reply.status, 400);
      assert.deepEqual(reply.json(), {
        status: 400,
        message: "Invalid request",
        errors: [{ message: problem, parameter: null }],
      });
    });
  }
});

describe("account: logout", () => {
  const logoutHeaders: [string, string][] = [
    ["servicename", `Service ${ACCOUNT_SERVICE_NAME}`],
    ["appPlatform", "windows"],
    ["appVersion", "1.0.0"],
    ["appBuildNumber", "1"],
  ];
  const logout = (headers: [string, string][]) =>
    request(`${testNet.net.urls.account}/v2/api/account/logout`, { headers });

  it("accepts the four headers in order", async () => {
    assert.equal((await logout(logoutHeaders)).status, 200);
  });

  it("refuses a logout that carries the login's other headers", async () => {
    const reply = await logout([["Signal", "x"], ...logoutHeaders]);
    assert.equal(reply.status, 400);
    const { records } = (await testNet.control("GET", "records")).json();
    assert.equal(records.at(-1).verdict.accepted, false);
  });
});

// The program's first starts against the stand-in network: the device is registered once with a
// correctly signed request, and the page lands on the login route.

import assert from "node:assert/strict";
import { createHmac } from "node:crypto";
import { after, before, test } from "node:test";

import { openProgram, startProgramStand } from "./program.mjs";
import { appVersion } from "../../tools/version.mjs";

let stand;

before(async () => {
  stand = await startProgramStand();
});

after(() => stand?.stop());

const header = (entry, name) =>
  entry.headers.find(([key]) => key.toLowerCase() === name.toLowerCase())?.[1];

const backendPosts = async (since) =>
  (await stand.net.records(since)).filter(
    (entry) => entry.service === "backend" && entry.method === "POST",
  );

test("the first start registers the device with a signed request and shows the login route", async () => {
  const page = await openProgram(stand);
  try {
    await page.waitForPath("/login/qr");
    await page.waitForElement('[data-testid="login-panel-account"]');
    const sent = await backendPosts(0);
    assert.deepEqual(
      sent.map((entry) => entry.path),
      ["/v2/api/init/register-device", "/v2/api/init/app-config"],
    );
    const { settings } = stand.net;
    const key = settings.signing_keys.KELU_AI.PRODUCTION;
    for (const entry of sent) {
      assert.equal(entry.verdict.accepted, true, entry.path);
      // Checked here as well, not only by the stand-in's verdict.
      const signal = createHmac("sha256", key).update(entry.body, "utf8").digest("hex");
      assert.equal(header(entry, "Signal"), signal, entry.path);
      assert.equal(header(entry, "Apikey"), settings.env.KELU_AI_API_KEY);
      assert.equal(header(entry, "kelu-ai-network"), settings.client_identifier);
      assert.equal(header(entry, "appVersion"), appVersion);
      assert.equal(header(entry, "Authorization"), undefined);
    }
    const registration = JSON.parse(sent[0].body);
    assert.equal(registration.device, undefined);
    assert.equal(typeof registration.client_info?.identifierForVendor, "string");
    assert.equal((await stand.net.state()).registeredDevices, 1);
    // The device token the registration answered goes with the next request.
    assert.match(JSON.parse(sent[1].body).device, /^lnt-dev/);
  } finally {
    await page.end();
  }
});

test("a later start keeps the stored device and registers nothing", async () => {
  const since = (await stand.net.records()).at(-1)?.seq ?? 0;
  const page = await openProgram(stand);
  try {
    await page.waitForPath("/login/qr");
    const sent = await backendPosts(since);
    assert.deepEqual(
      sent.map((entry) => entry.path),
      ["/v2/api/init/app-config"],
    );
    assert.equal((await stand.net.state()).registeredDevices, 1);
  } finally {
    await page.end();
  }
});

import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { appVersion } from "../../version.mjs";
import { request } from "./support/http.ts";
import { startTestNet, type TestNet } from "./support/testnet.ts";

let testNet: TestNet;
before(async () => {
  testNet = await startTestNet();
});
after(() => testNet.net.stop());

const MANIFEST_PATH = "/kelu-desktop/production/windows/version.json";

describe("update host", () => {
  it("offers the running version until told otherwise", async () => {
    const reply = await request(testNet.net.urls.update + MANIFEST_PATH);
    assert.equal(reply.status, 200);
    assert.equal(reply.json().version, appVersion);
  });

  it("serves the manifest and package it was given", async () => {
    const bytes = Buffer.from([0, 1, 2, 250, 251, 252]);
    const { package_url: packageUrl } = (
      await testNet.control("POST", "update", {
        package_base64: bytes.toString("base64"),
        package_name: "kelu-ai_0.3.0.tar.gz",
      })
    ).json();
    assert.equal(
      packageUrl,
      `${testNet.net.urls.update}/kelu-desktop/production/windows/packages/kelu-ai_0.3.0.tar.gz`,
    );
    const manifest = {
      version: "0.3.0",
      notes: "\nFixes\n",
      pub_date: "2026-01-01T00:00:00Z",
      platforms: { "linux-x86_64": { url: packageUrl, signature: "c2ln" } },
    };
    const set = (await testNet.control("POST", "update", { manifest })).json();
    assert.equal(set.manifest_url, testNet.net.urls.update + MANIFEST_PATH);

    assert.deepEqual((await request(set.manifest_url)).json(), manifest);
    const download = await request(packageUrl);
    assert.equal(download.status, 200);
    assert.deepEqual(download.body, bytes);
    assert.equal(
      (await request(`${testNet.net.urls.update}/kelu-desktop/production/windows/packages/other.tar.gz`)).status,
      404,
    );
  });

  it("offers a release of a package for the Linux platform key in one call", async () => {
    const bytes = Buffer.from("signed package");
    const set = (
      await testNet.control("POST", "update", {
        package_base64: bytes.toString("base64"),
        package_name: "kelu-ai_0.4.0_linux-x86_64.tar.gz",
        release: { version: "0.4.0", notes: "Notes", signature: "c2lnbmF0dXJl" },
      })
    ).json();
    const manifest = (await request(set.manifest_url)).json();
    assert.equal(manifest.version, "0.4.0");
    assert.equal(manifest.notes, "Notes");
    assert.equal(typeof manifest.pub_date, "string");
    assert.deepEqual(manifest.platforms, { "linux-x86_64": { url: set.package_url, signature: "c2lnbmF0dXJl" } });
    assert.deepEqual((await request(set.package_url)).body, bytes);

    const refused = await testNet.control("POST", "update", { release: { version: "0.5.0", signature: "x" } });
    assert.equal(refused.status, 400);
  });
});

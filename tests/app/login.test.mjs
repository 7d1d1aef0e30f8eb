// Signing in in the program against the stand-in network: the login page follows the system's
// language; an account, QR-code or deep-link login lands on the training page with the token
// kept in the secure store.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { after, before, describe, test } from "node:test";

import { binary, waitFor } from "../../tools/driver/harness.mjs";
import { member, openProgram, startProgramStand } from "./program.mjs";

// Each part has its own program, home and stand-in, so that nothing stored carries over.
function withStand(options) {
  const context = {};
  before(async () => {
    context.stand = await startProgramStand(options);
  });
  after(() => context.stand?.stop());
  return context;
}

const storedToken = async (page) =>
  (await page.session.invoke("plugin:secure-store|get", { key: "accessToken" })).ok;

describe("a first start with LANGUAGE=de_DE", () => {
  const context = withStand({ env: { LANGUAGE: "de_DE" } });

  test("shows the login page in German and keeps the detected language", async () => {
    const page = await openProgram(context.stand);
    try {
      await page.waitForPath("/login/qr");
      await page.waitForElement(".login-panel__title", "Willkommen bei Kelu AI");
      assert.equal(await page.text('.login-form button[type="submit"]'), "Anmelden");
      assert.equal(await page.text(".login-panel__ribbon"), "Mit QR-Code anmelden");
      assert.equal(await page.text(".login-language"), "Deutsch (German)");
      assert.equal(await page.session.execute("return localStorage.getItem('language')"), "de-DE");
      await page.picture("login-de-DE.png");
    } finally {
      await page.end();
    }
  });
});

describe("an account login", () => {
  const context = withStand();

  test("lands on the training page and the next start stays signed in", async () => {
    const page = await openProgram(context.stand);
    try {
      await page.waitForElement(".login-panel__title", "Welcome to Kelu AI");
      await page.picture("login-account.png");
      await page.signIn();
      const [login] = (await context.stand.net.records()).filter(
        (entry) => entry.service === "account",
      );
      assert.equal(login.verdict.accepted, true);
      assert.equal(JSON.parse(login.body).email, member.email);
      assert.match(await storedToken(page), /^lnt-at/);
    } finally {
      await page.end();
    }
    const again = await openProgram(context.stand);
    try {
      await again.waitForPath("/main/train-ai");
    } finally {
      await again.end();
    }
  });
});

describe("a QR-code login", () => {
  const context = withStand();

  test("emitted by the stand-in lands on the training page and closes the QR channel", async () => {
    const { net } = context.stand;
    const page = await openProgram(context.stand);
    try {
      await page.waitForPath("/login/qr");
      await page.click('[data-testid="login-type-icon"]');
      await page.waitForElement('[data-testid="qr-square"] svg');
      await waitFor(async () => (await net.state()).qrSockets >= 1, "the QR channel");
      await page.picture("login-qr.png");
      const { delivered, accessToken } = await net.control("POST", "qr-login", {});
      assert.ok(delivered >= 1);
      await page.waitForPath("/main/train-ai");
      assert.equal(await storedToken(page), accessToken);
      await waitFor(async () => (await net.state()).qrSockets === 0, "the QR channel to close");
    } finally {
      await page.end();
    }
  });
});

// A later launch of the program with a deep link, which hands it to the running one and exits.
async function launchWithLink(env, link) {
  const program = spawn(binary, [link], { env, stdio: "ignore" });
  const code = await new Promise((r) => program.once("exit", r));
  assert.equal(code, 0);
}

describe("a deep-link login", () => {
  const context = withStand();
  const question = '[role="dialog"]';

  test("asks whose account the link opens and keeps the token only on confirm", async () => {
    const { net, env } = context.stand;
    const page = await openProgram(context.stand);
    try {
      await page.waitForElement('[data-testid="login-panel-account"]');
      // A member session of the stand-in, as the web site's login would open it.
      const { accessToken } = await net.control("POST", "qr-login", {});
      const link = `kelu-ai-desktop://login/callback?token=${accessToken}`;

      await launchWithLink(env, link);
      await page.waitForElement(question, member.email);
      await page.picture("login-deep-link.png");
      await page.click(`${question} button`, "Cancel");
      await waitFor(async () => !(await page.find(question)), "the question to close");
      assert.equal(await storedToken(page), null);
      assert.equal(await page.path(), "/login/qr");

      await launchWithLink(env, link);
      await page.click(`${question} button`, "Login");
      await page.waitForPath("/main/train-ai");
      assert.equal(await storedToken(page), accessToken);
    } finally {
      await page.end();
    }
  });
});

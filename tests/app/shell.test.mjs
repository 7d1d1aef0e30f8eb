// The program under Xvfb, driven through WebKitWebDriver: window, page bridge, access list,
// start-up failures and persistent page storage.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import {
  binary,
  closeWindow,
  programEnv,
  scratchDir,
  startDriver,
  startSession,
  startXvfb,
  waitFor,
  watchWindowMapped,
} from "../../tools/driver/harness.mjs";
import { installRecordingOpener } from "./opener.mjs";
import { appVersion } from "../../tools/version.mjs";

const configKeys = [
  "APP_SOCKET_URL",
  "APP_SOCKET_USERNAME",
  "APP_SOCKET_PASSWORD",
  "ACCOUNT_SERVICE_NAME",
  "KELU_AI_API_KEY",
  "ENV",
  "JOB_LOG_SOCKET_URL",
  "JOB_LOG_SOCKET_USERNAME",
  "JOB_LOG_SOCKET_PASSWORD",
  "KELU_AI_BASE_URL",
  "ACCOUNT_BASE_URL",
  "WEBSITE_BUY_NODE_URL",
  "ACCOUNT_LOGIN_BASE_URL",
];

const refused =
  "Command refused: the call did not come from the application's page";

let xvfb;
let home;
let driver;
let opener;

before(async () => {
  xvfb = await startXvfb();
  home = scratchDir();
  opener = installRecordingOpener(home.dir);
  driver = await startDriver(
    programEnv(xvfb.display, home.dir, { LANG: "de_DE.UTF-8" }),
  );
});

after(() => {
  driver?.stop();
  xvfb?.stop();
  home?.remove();
});

describe("a running program", () => {
  let session;
  let mappedAt;
  before(async () => {
    const watch = watchWindowMapped(xvfb.display);
    await watch.watching;
    session = await startSession(driver);
    mappedAt = await watch.mapped;
  });
  after(() => session?.end());

  test("keeps the window hidden until the page shows it", async () => {
    // The window is mapped only after the page has been loaded and its script has run.
    const pageLoadedAt = await session.execute(`
      const navigation = performance.getEntriesByType("navigation")[0];
      return performance.timeOrigin + navigation.domContentLoadedEventStart;`);
    assert.ok(
      mappedAt > pageLoadedAt,
      `mapped at ${mappedAt}, page loaded at ${pageLoadedAt}`,
    );
    await waitFor(
      async () => (await session.invoke("plugin:window|is_visible")).ok,
      "shown",
    );
    assert.equal(
      await session.execute("return document.visibilityState"),
      "visible",
    );
  });

  // Without hardware GL the program paints its page on the CPU and composites nothing through
  // the software rasterizer, whose threads would otherwise take cores for every frame drawn; it
  // chooses so by itself, with no drawing variable in its web process's environment.
  test("draws on the CPU without compositing where GL is only a software rasterizer", async (t) => {
    const renderNodes = existsSync("/dev/dri") ? readdirSync("/dev/dri") : [];
    if (renderNodes.some((name) => name.startsWith("renderD"))) {
      t.skip("this machine has a graphics device");
      return;
    }
    // A process or thread that ended since it was listed has no name.
    const name = (path) => {
      try {
        return readFileSync(path, "utf8").trim();
      } catch {
        return null;
      }
    };
    const [web] = driver.programs().filter((pid) => name(`/proc/${pid}/comm`) === "WebKitWebProces");
    assert.ok(web, "the page's web process runs");
    // The choice is the program's own: the web process carries the environment the program was
    // started with (the test's, which holds no drawing variable), nothing added.
    const environment = (pid) => readFileSync(`/proc/${pid}/environ`, "utf8").split("\0").sort();
    const [program] = driver.programs().filter((pid) => name(`/proc/${pid}/comm`) === "KELU_AI");
    assert.deepEqual(environment(web), environment(program));
    // The page has drawn: its window was shown with the page in it.
    await session.executeAsync(`const done = arguments[arguments.length - 1];
      requestAnimationFrame(() => requestAnimationFrame(() => done(null)));`);
    const threads = readdirSync(`/proc/${web}/task`).map((tid) => name(`/proc/${web}/task/${tid}/comm`));
    assert.deepEqual(threads.filter((thread) => thread?.startsWith("llvmpipe")), []);
  });

  test("hands the page window.config with the 13 keys in order", async () => {
    // Serialised in the page, where the member order is the object's own.
    const config = JSON.parse(
      await session.execute("return JSON.stringify(window.config)"),
    );
    assert.deepEqual(Object.keys(config), configKeys);
    assert.equal(config.ENV, "PRODUCTION");
    assert.equal(config.ACCOUNT_SERVICE_NAME, "PLIMSO-FLUTTER-APP-PRO-VDHS");
    assert.deepEqual(await session.invoke("load_env_config"), { ok: null });
  });

  test("gives the page the system's language", async () => {
    assert.deepEqual(await session.execute("return navigator.languages"), [
      "de-DE",
    ]);
  });

  test("answers the built-in services", async () => {
    assert.deepEqual(await session.invoke("plugin:app|version"), {
      ok: appVersion,
    });
    assert.deepEqual(await session.invoke("plugin:app|name"), {
      ok: "Kelu AI",
    });
    assert.deepEqual(await session.invoke("plugin:window|title"), {
      ok: "Kelu AI - AI Edge Computing Sharing Economy",
    });
    assert.deepEqual(await session.invoke("plugin:window|is_resizable"), {
      ok: false,
    });
    assert.deepEqual(await session.invoke("plugin:window|inner_size"), {
      ok: { height: 720, width: 1280 },
    });
    const icon = await session.invoke("plugin:app|default_window_icon");
    assert.equal(icon.ok.width, 32);
    assert.equal(Buffer.from(icon.ok.rgba, "base64").length, 4096);
    assert.deepEqual(await session.invoke("check_is_msix"), { ok: false });
  });

  test("refuses plugin:window|destroy by the access list", async () => {
    assert.deepEqual(await session.invoke("plugin:window|destroy"), {
      error: "Command plugin:window|destroy not allowed by ACL",
    });
    assert.deepEqual(await session.invoke("plugin:path|join"), {
      error: "Plug-in path is not available",
    });
  });

  test("answers an unknown command as not found", async () => {
    assert.deepEqual(await session.invoke("docker_Ping "), {
      error: "Command docker_Ping  not found",
    });
  });

  test("refuses calls without the invoke key", async () => {
    const answer = await session.executeAsync(`
      const done = arguments[arguments.length - 1];
      const channel = window.webkit.messageHandlers.kelu_ipc;
      const post = (message) => channel.postMessage(JSON.stringify(message))
        .then((reply) => JSON.parse(reply), (error) => ({ rejected: String(error) }));
      Promise.all([
        post({ cmd: "plugin:window|hide", args: {} }),
        post({ key: "00000000000000000000", cmd: "plugin:window|hide", args: {} }),
      ]).then(done);`);
    assert.deepEqual(answer, [{ error: refused }, { error: refused }]);
    assert.deepEqual(await session.invoke("plugin:window|is_visible"), {
      ok: true,
    });
  });

  test("runs only its own code: an injected inline script and a frame are refused", async () => {
    const answer = await session.executeAsync(`
      const done = arguments[arguments.length - 1];
      const violations = [];
      document.addEventListener("securitypolicyviolation", (event) =>
        violations.push(event.effectiveDirective));
      const messages = [];
      window.addEventListener("message", (event) => messages.push(event.data));
      window.__injected = false;
      const script = document.createElement("script");
      script.textContent = "window.__injected = true";
      document.head.appendChild(script);
      // A frame of its own origin would get no bridge; no frame loads at all.
      const frame = document.createElement("iframe");
      frame.src = "data:text/html," + encodeURIComponent(\`<script>
        const channel = window.webkit.messageHandlers.kelu_ipc;
        channel.postMessage(JSON.stringify({ cmd: "plugin:window|hide", args: {} })).then(
          (reply) => parent.postMessage({ reply }, "*"),
          (error) => parent.postMessage({ error: String(error) }, "*"));
      <\\/script>\`);
      document.body.appendChild(frame);
      fetch("/index.html").then((response) => {
        const policy = response.headers.get("content-security-policy");
        setTimeout(() => done({ injected: window.__injected, violations, messages, policy }), 500);
      });`);
    assert.equal(answer.injected, false);
    assert.deepEqual(answer.messages, []);
    assert.ok(answer.violations.some((d) => d.startsWith("script-src")), answer.violations.join());
    assert.ok(answer.violations.some((d) => d === "frame-src" || d === "child-src"), answer.violations.join());
    assert.match(answer.policy, /(^|; )script-src 'self'(;|$)/);
    assert.match(answer.policy, /(^|; )object-src 'none'(;|$)/);
    assert.deepEqual(await session.invoke("plugin:window|is_visible"), {
      ok: true,
    });
  });

  test("delivers events to the page's listeners", async () => {
    const received = await session.executeAsync(`
      const done = arguments[arguments.length - 1];
      const seen = [];
      window.__KELU_IPC__.listen("kelu-test://ping", (message) => seen.push(message))
        .then(async (unlisten) => {
          await window.__KELU_IPC__.invoke("plugin:event|emit", { event: "kelu-test://ping", payload: [1, "two"] });
          await unlisten();
          await window.__KELU_IPC__.invoke("plugin:event|emit", { event: "kelu-test://ping", payload: 3 });
          setTimeout(() => done(seen), 200);
        });`);
    assert.deepEqual(received, [
      { event: "kelu-test://ping", payload: [1, "two"] },
    ]);
  });

  test("leaves closing to the page while it listens for the close request", async () => {
    await session.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.closeRequests = 0;
      window.__KELU_IPC__.listen("window://close-requested", () => window.closeRequests++)
        .then(() => done(null));`);
    assert.ok(closeWindow(xvfb.display));
    await waitFor(
      () => session.execute("return window.closeRequests === 1"),
      "the close request",
    );
    assert.deepEqual(await session.invoke("plugin:window|is_visible"), {
      ok: true,
    });
  });

  test("keeps the top frame in the application's origin", async () => {
    const before = await session.execute("return window.location.href");
    assert.ok(before.startsWith("kelu://app/"), before);
    await session.execute(
      "window.location.href = 'https://example.test/'; return null",
    );
    await session.execute(
      "window.open('https://example.test/other'); return null",
    );
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await session.execute("return window.location.href"), before);
    // A script's own navigation is refused, and a window.open without the user's click is
    // blocked: neither reaches the system's handler.
    assert.deepEqual(opener.launches(), []);
  });
});

describe("local storage", () => {
  test("survives a restart", async () => {
    const value = `kept-${Date.now()}`;
    const first = await startSession(driver);
    await first.execute(
      "localStorage.setItem('kelu-app-test', arguments[0]); return null",
      [value],
    );
    await first.end();
    const second = await startSession(driver);
    try {
      assert.equal(
        await second.execute("return localStorage.getItem('kelu-app-test')"),
        value,
      );
    } finally {
      await second.end();
    }
  });
});

describe("the page's web process module", () => {
  // The program carries it and writes it into its runtime folder, where WebKit loads it.
  const moduleFile = () => {
    const runtime = join(home.dir, "runtime");
    const own = readdirSync(runtime).find((name) => existsSync(join(runtime, name, "page-extension")));
    return join(runtime, own, "page-extension", "libkelu-page-extension.so");
  };

  test("is written at the first start, kept by the next, written again when it differs", async () => {
    const first = await startSession(driver);
    await first.end();
    const file = moduleFile();
    const written = { inode: statSync(file).ino, bytes: readFileSync(file) };

    const second = await startSession(driver);
    await second.end();
    assert.equal(statSync(file).ino, written.inode);

    writeFileSync(file, "not the module");
    const third = await startSession(driver);
    await third.end();
    assert.notEqual(statSync(file).ino, written.inode);
    assert.ok(readFileSync(file).equals(written.bytes));
  });
});

describe("ending the program", () => {
  // A program of its own, started through a stand-in that records its exit code.
  async function startRecordedProgram(t) {
    const own = scratchDir();
    const exitFile = join(own.dir, "exit-code");
    const starter = join(own.dir, "start-program");
    writeFileSync(
      starter,
      `#!/bin/sh\n"$KELU_TEST_PROGRAM" "$@"\necho $? > "$KELU_TEST_EXIT_FILE"\n`,
      { mode: 0o755 },
    );
    const ownDriver = await startDriver(
      programEnv(xvfb.display, own.dir, {
        KELU_TEST_PROGRAM: binary,
        KELU_TEST_EXIT_FILE: exitFile,
      }),
    );
    t.after(async () => {
      // A program that did not end by itself (the test failed) is ended here.
      await waitFor(() => !ownDriver.hasPrograms(), "the program to exit").catch(() => {
        for (const pid of ownDriver.programs()) process.kill(pid, "SIGKILL");
      });
      ownDriver.stop();
      own.remove();
    });
    const session = await startSession(ownDriver, { binary: starter });
    await waitFor(
      async () => (await session.invoke("plugin:window|is_visible")).ok,
      "shown",
    );
    const exitCode = async () => {
      await waitFor(() => existsSync(exitFile), "the program to exit");
      return readFileSync(exitFile, "utf8").trim();
    };
    return { session, exitCode };
  }

  // The driven program ends under the script's feet: the driver may answer with an error, or not
  // at all, so the answer is not waited for.
  const runToTheEnd = (session, script) => void session.execute(script).catch(() => undefined);

  test("closing the window through the page's \"Exit completely\" exits 0", async (t) => {
    const { session, exitCode } = await startRecordedProgram(t);
    assert.ok(closeWindow(xvfb.display));
    await waitFor(
      () => session.execute("return document.querySelector('.close-request__exit') !== null"),
      "the page's close dialog",
    );
    runToTheEnd(session, "document.querySelector('.close-request__exit').click(); return null");
    assert.equal(await exitCode(), "0");
  });

  test("the process service exits with the page's code", async (t) => {
    const { session, exitCode } = await startRecordedProgram(t);
    assert.deepEqual(await session.invoke("plugin:process|exit", { code: "7" }), {
      error: "invalid args `code`: expected an integer",
    });
    runToTheEnd(
      session,
      "window.__KELU_IPC__.invoke('plugin:process|exit', { code: 7 }); return null",
    );
    assert.equal(await exitCode(), "7");
  });
});

describe("a start with a broken settings file", () => {
  test("exits 101 with the message and sends a crash report", async () => {
    const reports = [];
    const sink = createServer((req, res) => {
      let body = "";
      req.on("data", (chunk) => (body += chunk));
      req.on("end", () => {
        reports.push({
          url: req.url,
          key: req.headers["x-crash-report-key"],
          body: JSON.parse(body),
        });
        res.end();
      });
    });
    await new Promise((r) => sink.listen(0, "127.0.0.1", r));
    const own = scratchDir();
    const settings = join(own.dir, "broken-settings.json");
    writeFileSync(
      settings,
      JSON.stringify({
        env: {},
        crash_report_dsn: `http://k3y@127.0.0.1:${sink.address().port}/4`,
      }),
    );
    const expected = `Settings file ${settings}: member env.APP_SOCKET_URL is missing`;
    try {
      const program = spawn(binary, [], {
        env: programEnv(xvfb.display, own.dir, { KELU_AI_SETTINGS: settings }),
        stdio: ["ignore", "ignore", "pipe"],
      });
      let stderr = "";
      program.stderr.on("data", (chunk) => (stderr += chunk));
      const code = await new Promise((r) => program.on("exit", r));
      assert.equal(code, 101);
      assert.equal(stderr, `${expected}\n`);
      await waitFor(() => reports.length > 0, "the crash report", 2000);
      assert.equal(reports.length, 1);
      assert.equal(reports[0].url, "/api/4/store/");
      assert.equal(reports[0].key, "k3y");
      assert.equal(reports[0].body.message, expected);
      assert.equal(reports[0].body.release, `kelu-ai@${appVersion}`);
    } finally {
      sink.close();
      own.remove();
    }
  });
});

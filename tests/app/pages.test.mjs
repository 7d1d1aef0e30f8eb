// The signed-in pages of the program against the stand-in network and the real engine: the
// training dashboard idle, with a job of the installed model running, after it; the reward
// history; and the answer to the window's close button. Pictures of each go with the test output.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { after, before, describe, test } from "node:test";

import { testModelItem } from "./engine.mjs";
import { binary, closeWindow, minimizeOnRequest, waitFor } from "../../tools/driver/harness.mjs";
import { openProgram, startProgramStand, startWithModelImages } from "./program.mjs";
import { appVersion } from "../../tools/version.mjs";

const MODEL_TYPE = "APP_TEST_DETECTION";

// A catalogue of one model whose image is the first reference.
const catalogueOf = ([reference]) => [
  testModelItem({
    id: "APP_TEST_MODEL_1",
    name: "App Test Detection",
    type: MODEL_TYPE,
    dockerName: reference,
  }),
];

const closeDialog = '[role="dialog"]';

describe("the training dashboard with an installed model", () => {
  let program;
  let stand;
  let page;
  let reference;
  let order;

  before(async () => {
    // Installed before the program starts: the model list finds it at once.
    program = await startWithModelImages({
      stem: "pages",
      tags: ["v1"],
      installed: true,
      catalogue: catalogueOf,
    });
    ({ stand, page } = program);
    [reference] = program.references;
  });

  after(() => program?.stop());

  test("idle: the job panel, balance, nodes and this machine's figures", async () => {
    // The work loop is up once the job channel has announced the installed model.
    await waitFor(
      async () =>
        (await stand.net.state()).jobNodes.some((node) => node.models?.includes(MODEL_TYPE)),
      "the job channel to announce the model",
      30000,
    );
    await page.waitForElement(".computer-info", "CPU:");
    await page.waitForElement(".cloud-nodes, body", "My Nodes (1)");
    assert.equal(await page.text(".job-panel__title"), "AI ON EDGE COMPUTING");
    const free = await page.session.execute(
      "return document.querySelectorAll('.job-card--free').length",
    );
    assert.equal(free, 3);
    assert.equal(await page.text('[data-testid="member-balance"]'), "0.00");
    assert.ok(await page.find("#tab-menu-train-ai.menu-item--active"));
    // The RAM line is a share of this machine's memory, never "NaN".
    assert.match(await page.text(".computer-info"), /\d+\.\d\/\d+\.\d GB \d\d%/);
    assert.doesNotMatch(await page.text(".computer-info"), /NaN/);
    await page.picture("dashboard-idle.png");
  });

  // This machine has no hardware GL: the program draws the page on the CPU and turns the web
  // engine's media off there (its player, drawn without compositing, hangs the web process when a
  // playing clip is paused or removed). The clips keep their places, still. The dashboard's moving
  // pictures are stacks of canvases, one a step, the step shown chosen by one clock of the page:
  // while the window is minimised none of them changes (nor runs any animation of the
  // stylesheet), and they move again when a later launch shows it.
  test("its clips stay still, and nothing moves while the window is minimised", async (t) => {
    const clips = () =>
      page.session.execute(`return [...document.querySelectorAll("video")].map((video) =>
        [video.dataset.clip, typeof video.play === "function"]);`);
    assert.deepEqual(await clips(), [
      ["/assets/videos/get-more-node.mp4", false],
      ["/assets/videos/training.webm", false],
    ]);
    const pictures = () =>
      page.session.execute(
        `return [...document.querySelectorAll("canvas")]
          .filter((canvas) => getComputedStyle(canvas).visibility === "visible")
          .map((canvas) => canvas.toDataURL()).join(" ");`,
      );
    // Whether the pictures change within a few beats of the clock.
    const moving = async () => {
      const before = await pictures();
      await new Promise((resolve) => setTimeout(resolve, 1500));
      return (await pictures()) !== before;
    };
    const animations = () =>
      page.session.execute(`return document.getAnimations()
        .filter((animation) => animation.playState === "running")
        .map((animation) => animation.animationName ?? animation.constructor.name);`);
    assert.ok(await moving());

    const minimizer = minimizeOnRequest(stand.xvfb.display);
    t.after(() => minimizer.stop());
    await minimizer.watching;
    await page.session.invoke("plugin:window|hide", { label: "main" });
    await waitFor(
      async () => (await page.session.execute("return document.visibilityState")) === "hidden",
      "the page to be out of sight",
    );
    assert.equal(await moving(), false);
    assert.deepEqual(await animations(), []);

    // A later launch brings the window back, and the dashboard moves again.
    const later = spawn(binary, [], { env: stand.env, stdio: "ignore" });
    assert.equal(await new Promise((resolve) => later.on("exit", resolve)), 0);
    await waitFor(moving, "the dashboard to move again", 20000);
    assert.deepEqual(await clips(), [
      ["/assets/videos/get-more-node.mp4", false],
      ["/assets/videos/training.webm", false],
    ]);
  });

  test("the page shell and its stylesheet: title, viewport, icon, background, root text, zoom, no selection, three faces", async () => {
    // In the page: the root text and scrolling of the document, the body and the mount element;
    // the html background with only the styles of the page shell as the origin serves it (as
    // before the stylesheet has loaded) and with every style, once the faces have loaded (the
    // stylesheet that is switched off for a moment holds them).
    const shell = await page.session.executeAsync(`const done = arguments[arguments.length - 1];
      const style = getComputedStyle(document.body);
      const faces = ["Inter", "ChivoMono", "DMMono"];
      const htmlBackground = () => getComputedStyle(document.documentElement).backgroundColor;
      const rootText = (element) => {
        const { color, fontFamily, fontSize, fontWeight, lineHeight, overflowX, overflowY } =
          getComputedStyle(element);
        return { color, fontFamily, fontSize, fontWeight, lineHeight, overflowX, overflowY };
      };
      const backgrounds = () => fetch("/index.html")
        .then((answer) => answer.text())
        .then((served) => {
          const own = [...new DOMParser().parseFromString(served, "text/html").querySelectorAll("style")]
            .map((element) => element.textContent);
          const later = [...document.styleSheets].filter((sheet) => !own.includes(sheet.ownerNode.textContent));
          later.forEach((sheet) => (sheet.disabled = true));
          const before = htmlBackground();
          later.forEach((sheet) => (sheet.disabled = false));
          return { before, after: htmlBackground() };
        });
      Promise.all(faces.map((face) => document.fonts.load("16px " + face, "Kelu"))).then(async (loaded) =>
        done({
          title: document.title,
          viewport: document.querySelector('meta[name="viewport"]')?.content ?? null,
          icon: document.querySelector('link[rel="icon"]')?.getAttribute("href") ?? null,
          background: await backgrounds(),
          rootText: [document.documentElement, document.body, document.getElementById("root")].map(rootText),
          zoom: style.zoom,
          selection: style.webkitUserSelect || style.userSelect,
          faces: loaded.map((found, index) =>
            found.some((f) => f.family.replaceAll('"', "") === faces[index] && f.status === "loaded")),
        }),
        (error) => done(String(error)),
      );`);
    const rootText = {
      color: "rgb(255, 255, 255)",
      fontFamily: "Inter, sans-serif",
      fontSize: "16px",
      fontWeight: "400",
      lineHeight: "24px",
      overflowX: "hidden",
      overflowY: "hidden",
    };
    assert.deepEqual(shell, {
      title: "KELU AI",
      viewport: "width=device-width, initial-scale=1, maximum-scale=1, user-scalable=no",
      icon: "/logo.svg",
      background: { before: "rgb(15, 15, 17)", after: "rgb(15, 15, 17)" },
      rootText: [rootText, rootText, rootText],
      zoom: "1.15",
      selection: "none",
      faces: [true, true, true],
    });
    // As drawn: the document, the body and the mount element each cover the whole window, and
    // the body, whose own width is the window's over its zoom, is drawn at 115 %.
    const windowSize = await page.session.execute("return [innerWidth, innerHeight]");
    for (const css of ["html", "body", "#root"]) {
      assert.deepEqual(await page.drawnSize(css), windowSize, css);
    }
    const bodyWidth = await page.session.execute("return document.body.clientWidth");
    assert.ok(Math.abs(windowSize[0] / bodyWidth - 1.15) < 0.01, `${bodyWidth} of ${windowSize[0]}`);
  });

  test("running: the job's card with its progress and the log lines", async () => {
    const pushed = await stand.net.control("POST", "orders", {
      order: {
        reward: 1.75,
        title: "Object detection",
        dockerConfig: { image: reference, env: [] },
      },
    });
    assert.equal(pushed.delivered, 1);
    order = pushed.order;
    const card = await page.waitForElement(".job-card--running .running-job__status-text");
    assert.ok(card);
    await waitFor(
      async () =>
        /^[1-9]\d*%$/.test((await page.text(".job-card--running .running-job__percent")) ?? ""),
      "the job's progress",
    );
    assert.equal(await page.text(".job-card--running .running-job__id"), order.id.slice(-10));
    await page.waitForElement(".job-logs__line");
    await page.picture("dashboard-running.png");
  });

  test("after the job: the success card and the balance raised by the reward", async () => {
    await page.waitForElement(".job-card--running svg[aria-label='success']", undefined, 30000);
    assert.match(await page.text(".job-card--running"), /\+1\.75/);
    await waitFor(
      async () => (await page.text('[data-testid="member-balance"]')) === "1.75",
      "the balance to rise",
    );
    const { completedJobs } = await stand.net.state();
    assert.ok(
      completedJobs.some((job) => JSON.stringify(job).includes(order.id)),
      JSON.stringify(completedJobs),
    );
    await page.picture("dashboard-success.png");
  });

  test("the reward-history dialog with its chart and table", async () => {
    await page.click(".job-panel__history");
    await page.waitForElement('[role="dialog"] tbody tr');
    assert.equal(await page.text('[role="dialog"] [data-testid="history-total"]'), "1.75 KELU");
    assert.match(await page.text('[role="dialog"] tbody tr'), /\+1\.75000/);
    // The chart's code is read when the dialog first opens.
    await page.waitForElement('[role="dialog"] .recharts-bar-rectangle');
    // Its backdrop covers the whole window, the sidebar too, although it opens from the screen
    // beside it.
    const boxes = await page.session.execute(`const box = (selector) => {
        const { x, y, width, height } = document.querySelector(selector).getBoundingClientRect();
        return [x, y, width, height];
      };
      return { backdrop: box(".dialog-frame"), window: box(".main-shell") };`);
    assert.deepEqual(boxes.backdrop, boxes.window);
    // The chart draws its bars in with an animation.
    await new Promise((r) => setTimeout(r, 1200));
    await page.picture("reward-history.png");
  });
});

describe("the window's close button", () => {
  let stand;
  let page;

  before(async () => {
    stand = await startProgramStand();
    page = await openProgram(stand);
    await page.waitForPath("/login/qr");
  });

  after(async () => {
    await page?.end();
    await stand?.stop();
  });

  const isVisible = async () => (await page.session.invoke("plugin:window|is_visible")).ok;

  const askToClose = async () => {
    assert.ok(closeWindow(stand.xvfb.display));
    await page.waitForElement(closeDialog, "Exit application");
  };

  test("asks in the page's own dialog; Cancel leaves the window open", async () => {
    await askToClose();
    const dialog = await page.text(closeDialog);
    assert.match(
      dialog,
      /Do you want to close the application completely or hide it to the system tray\?/,
    );
    const buttons = await page.session.execute(
      "return [...document.querySelectorAll('[role=dialog] button')].map((button) => button.innerText.trim())",
    );
    assert.deepEqual(buttons, ["Exit completely", "Hide to tray", "Cancel"]);
    await page.picture("close-request.png");
    await page.click(`${closeDialog} button`, "Cancel");
    await waitFor(async () => !(await page.find(closeDialog)), "the dialog to close");
    assert.equal(await isVisible(), true);
  });

  // There is no notification area here (no StatusNotifier watcher on the bus): a hidden window
  // would have no way back, so it is minimised, and launching the program again brings it up.
  test("Hide to tray without a tray minimises the window; a later launch shows it again", async (t) => {
    const minimizer = minimizeOnRequest(stand.xvfb.display);
    t.after(() => minimizer.stop());
    await minimizer.watching;
    const isMinimized = async () => (await page.session.invoke("plugin:window|is_minimized")).ok;
    await askToClose();
    // Clicked by the page's own script: the driver's click waits for the window to draw again,
    // which a minimised window does not.
    await page.session.execute(
      `[...document.querySelectorAll("[role=dialog] button")]
         .find((button) => button.innerText.trim() === "Hide to tray").click(); return null;`,
    );
    await waitFor(isMinimized, "the window to be minimised");
    // The program goes on: its page still answers.
    assert.equal(await page.path(), "/login/qr");
    assert.deepEqual(await page.session.invoke("plugin:app|version"), { ok: appVersion });

    const later = spawn(binary, [], { env: stand.env, stdio: "ignore" });
    assert.equal(await new Promise((resolve) => later.on("exit", resolve)), 0);
    await waitFor(async () => !(await isMinimized()) && (await isVisible()), "the window to be shown");
    await waitFor(async () => (await page.session.invoke("plugin:window|is_focused")).ok, "the window to take the focus");
  });
});

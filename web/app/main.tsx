// The page's start routine: wait for the native configuration and the chosen language's texts,
// start crash reports, render.
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { invoke } from "../core/bridge/ipc.ts";
import { startCrashReporting } from "../core/crash-report/crash-reporting.ts";
import { i18nReady } from "../core/i18n/i18n.ts";
import { App } from "./App.tsx";
import { loadRouteViews } from "./route-views.tsx";
import "./fonts.css";
import "./page.css";

async function main(): Promise<void> {
  // From its answer on, `window.config` holds the configuration.
  await Promise.all([invoke<null>("load_env_config"), i18nReady]);
  startCrashReporting();
  const root = document.getElementById("root");
  if (root === null) throw new Error('The page has no element "root"');
  // The first render is made at once, so that the window is asked to show before the views'
  // part of the bundle is read, behind the splash page, while the session is prepared.
  const page = createRoot(root);
  flushSync(() => page.render(<App />));
  void loadRouteViews();
}

main().catch((error: unknown) => console.error("error", error));

// The page's start routine: wait for the native configuration, start crash reports, render.
import { createRoot } from "react-dom/client";
import { invoke } from "../core/bridge/ipc.ts";
import { startCrashReporting } from "../core/crash-report/crash-reporting.ts";
import { App } from "./App.tsx";
import { loadRouteViews } from "./route-views.tsx";
import "./fonts.css";
import "./page.css";

async function main(): Promise<void> {
  // From its answer on, `window.config` holds the configuration.
  await invoke<null>("load_env_config");
  startCrashReporting();
  const root = document.getElementById("root");
  if (root === null) throw new Error('The page has no element "root"');
  createRoot(root).render(<App />);
  // Read behind the splash page, while the session is prepared.
  void loadRouteViews();
}

main().catch((error: unknown) => console.error("error", error));

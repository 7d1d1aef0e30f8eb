// The page's start routine: wait for the native configuration, start crash reports, render.
import { QueryClientProvider } from "@tanstack/react-query";
import { createRoot } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { BrowserRouter } from "react-router-dom";
import { AppRoutes } from "../../routes/AppRoutes.tsx";
import { invoke } from "../bridge/ipc.ts";
import { startCrashReporting } from "../crash-report/crash-reporting.ts";
import { i18n } from "../i18n/i18n.ts";
import { queryClient } from "../store/query-client.ts";
import { RootErrorBoundary } from "../views/RootErrorBoundary.tsx";

async function main(): Promise<void> {
  // From its answer on, `window.config` holds the configuration.
  await invoke<null>("load_env_config");
  startCrashReporting();
  const root = document.getElementById("root");
  if (root === null) throw new Error('The page has no element "root"');
  createRoot(root).render(
    <RootErrorBoundary>
      <I18nextProvider i18n={i18n} defaultNS="translation">
        <QueryClientProvider client={queryClient}>
          <BrowserRouter>
            <AppRoutes />
          </BrowserRouter>
        </QueryClientProvider>
      </I18nextProvider>
    </RootErrorBoundary>,
  );
}

main().catch((error: unknown) => console.error("error", error));

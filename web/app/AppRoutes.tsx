// The route table (the root layout with the login page and the main shell inside it), the
// overlays that every screen shares, and the answer to the window's close button.
import { withSentryReactRouterV7Routing } from "@sentry/react";
import { Route, Routes } from "react-router-dom";
import { Toaster } from "sonner";
import { GA4HeartbeatTracker } from "../core/analytics/GA4HeartbeatTracker.tsx";
import { AskPopup } from "../pages/popups/AskPopup.tsx";
import { LanguagePopup } from "../pages/popups/LanguagePopup.tsx";
import { Layout } from "./Layout.tsx";
import { LoginPage, MainIndexPage, MainShell, ModelManagerPage, SettingsPage, TrainAIPage } from "./route-views.tsx";
import { useCloseRequest } from "../pages/main/useCloseRequest.ts";
import { SystemTray } from "../pages/tray/SystemTray.tsx";

const TracedRoutes = withSentryReactRouterV7Routing(Routes);

export function AppRoutes() {
  useCloseRequest();
  return (
    <>
      <TracedRoutes>
        <Route path="/" element={<Layout />}>
          <Route path="login">
            <Route path="qr" element={<LoginPage />} />
          </Route>
          <Route path="main" element={<MainShell />}>
            <Route index element={<MainIndexPage />} />
            <Route path="train-ai" element={<TrainAIPage />} />
            <Route path="manage-models" element={<ModelManagerPage />} />
            <Route path="settings" element={<SettingsPage />} />
          </Route>
        </Route>
      </TracedRoutes>
      <LanguagePopup />
      <SystemTray />
      <AskPopup />
      <GA4HeartbeatTracker />
      <Toaster position="top-center" richColors theme="dark" />
    </>
  );
}

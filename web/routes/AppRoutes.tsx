// The route table (the root layout with the login page and the main page inside it) and the
// overlays that every screen shares.
import { withSentryReactRouterV7Routing } from "@sentry/react";
import { Route, Routes } from "react-router-dom";
import { Toaster } from "sonner";
import { GA4HeartbeatTracker } from "../core/analytics/GA4HeartbeatTracker.tsx";
import { AskPopup } from "../core/popups/AskPopup.tsx";
import { LanguagePopup } from "../core/popups/LanguagePopup.tsx";
import { Layout } from "../core/startup/Layout.tsx";
import { LoginPage } from "../pages/login/LoginPage.tsx";

const TracedRoutes = withSentryReactRouterV7Routing(Routes);

export function AppRoutes() {
  return (
    <>
      <TracedRoutes>
        <Route path="/" element={<Layout />}>
          <Route path="login">
            <Route path="qr" element={<LoginPage />} />
          </Route>
          <Route path="main/train-ai" element={null} />
        </Route>
      </TracedRoutes>
      <LanguagePopup />
      <AskPopup />
      <GA4HeartbeatTracker />
      <Toaster position="top-center" richColors theme="dark" />
    </>
  );
}

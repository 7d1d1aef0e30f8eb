// The route table: the root layout with the login page and the main page inside it.
import { withSentryReactRouterV7Routing } from "@sentry/react";
import { Route, Routes } from "react-router-dom";
import { Layout } from "../core/startup/Layout.tsx";

const TracedRoutes = withSentryReactRouterV7Routing(Routes);

export function AppRoutes() {
  return (
    <TracedRoutes>
      <Route path="/" element={<Layout />}>
        <Route path="login/qr" element={null} />
        <Route path="main/train-ai" element={null} />
      </Route>
    </TracedRoutes>
  );
}

// The route table (the root layout with the login page and the main shell inside it), and the
// answer to the window's close button, registered for the whole life of the page.
import { withSentryReactRouterV7Routing } from "@sentry/react";
import { Route, Routes } from "react-router-dom";
import { Layout } from "../core/startup/Layout.tsx";
import { INITIAL_WORK_STATUS } from "../pages/main/main-page-context.tsx";
import { MainIndexPage } from "../pages/main/MainIndexPage.tsx";
import { MainPageLayout } from "../pages/main/MainPageLayout.tsx";
import { useCloseRequest } from "../pages/main/useCloseRequest.ts";
import { TrainAIPage } from "../pages/train/TrainAIPage.tsx";

const TracedRoutes = withSentryReactRouterV7Routing(Routes);

/** The work loop's statuses as the main shell publishes them before the loop reports. */
const useWorkLoop = () => INITIAL_WORK_STATUS;

export function AppRoutes() {
  useCloseRequest();
  return (
    <TracedRoutes>
      <Route path="/" element={<Layout />}>
        <Route path="login">
          <Route path="qr" element={null} />
        </Route>
        <Route path="main" element={<MainPageLayout useWorkLoop={useWorkLoop} />}>
          <Route index element={<MainIndexPage />} />
          <Route path="train-ai" element={<TrainAIPage />} />
          <Route path="manage-models" element={null} />
          <Route path="settings" element={null} />
        </Route>
      </Route>
    </TracedRoutes>
  );
}

// The root layout: shows the window, prepares the session behind the splash page, then routes by
// the member record for the rest of the page's life.
import { Suspense, useEffect, useEffectEvent, useLayoutEffect } from "react";
import { Outlet, useNavigate } from "react-router-dom";
import { useAnalyticsConfiguration } from "../core/analytics/useAnalyticsConfiguration.ts";
import { setCrashReportUser } from "../core/crash-report/crash-reporting.ts";
import { useAppStore } from "../core/store/app-store.ts";
import { showMainWindow } from "../core/startup/show-main-window.ts";
import { usePrepareApp } from "../core/startup/usePrepareApp.ts";
import { LoadingPage } from "../core/views/LoadingPage.tsx";
import { LOGIN_PATH, TRAIN_AI_PATH } from "../pages/shared/route-paths.ts";
import { CheckAndDownloadUpdate } from "../pages/updates/CheckAndDownloadUpdate.tsx";

export function Layout() {
  const { isLoading } = usePrepareApp();
  const memberInfo = useAppStore((state) => state.memberInfo);
  const navigate = useNavigate();

  // Shown as soon as the layout is in the document, before its first picture is drawn.
  useLayoutEffect(() => {
    void showMainWindow();
  }, []);

  // The router's navigate function changes with every location; routing by the member must run
  // only when preparation ends or the member changes, never on a move to another page.
  const routeByMember = useEffectEvent((signedIn: boolean) => void navigate(signedIn ? TRAIN_AI_PATH : LOGIN_PATH));
  useEffect(() => {
    if (!isLoading) routeByMember(memberInfo !== null);
  }, [isLoading, memberInfo]);

  useAnalyticsConfiguration(isLoading);

  useEffect(() => {
    if (memberInfo) setCrashReportUser(memberInfo);
  }, [memberInfo]);

  if (isLoading) return <LoadingPage />;
  return (
    <>
      <CheckAndDownloadUpdate />
      <Suspense fallback={<LoadingPage />}>
        <Outlet />
      </Suspense>
    </>
  );
}

// The root layout: shows the window, prepares the session behind the splash page, then routes by
// the member record for the rest of the page's life.
import { useEffect, useRef } from "react";
import { Outlet, useNavigate } from "react-router-dom";
import { CheckAndDownloadUpdate } from "../../pages/updates/CheckAndDownloadUpdate.tsx";
import { useAnalyticsConfiguration } from "../analytics/useAnalyticsConfiguration.ts";
import { setCrashReportUser } from "../crash-report/crash-reporting.ts";
import { useAppStore } from "../store/app-store.ts";
import { LoadingPage } from "../views/LoadingPage.tsx";
import { showMainWindow } from "./show-main-window.ts";
import { usePrepareApp } from "./usePrepareApp.ts";

export const LOGIN_ROUTE = "/login/qr";
export const MAIN_ROUTE = "/main/train-ai";

export function Layout() {
  const { isLoading } = usePrepareApp();
  const memberInfo = useAppStore((state) => state.memberInfo);
  // The router hands out a new navigate function on every change of path; routing by the member
  // must not run again then, or every page but the landing one would be left at once.
  const navigate = useNavigate();
  const latestNavigate = useRef(navigate);
  latestNavigate.current = navigate;

  useEffect(() => {
    void showMainWindow();
  }, []);

  useEffect(() => {
    if (!isLoading) void latestNavigate.current(memberInfo ? MAIN_ROUTE : LOGIN_ROUTE);
  }, [isLoading, memberInfo]);

  useAnalyticsConfiguration(isLoading);

  useEffect(() => {
    if (memberInfo) setCrashReportUser(memberInfo);
  }, [memberInfo]);

  if (isLoading) return <LoadingPage />;
  return (
    <>
      <CheckAndDownloadUpdate />
      <Outlet />
    </>
  );
}

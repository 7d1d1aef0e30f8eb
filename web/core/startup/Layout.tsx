// The root layout: shows the window, prepares the session behind the splash page, then routes by
// the member record for the rest of the page's life.
import { useEffect } from "react";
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
  const navigate = useNavigate();

  useEffect(() => {
    void showMainWindow();
  }, []);

  useEffect(() => {
    if (!isLoading) void navigate(memberInfo ? MAIN_ROUTE : LOGIN_ROUTE);
  }, [isLoading, memberInfo, navigate]);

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

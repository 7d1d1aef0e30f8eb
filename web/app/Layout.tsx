// The root layout: shows the window, prepares the session behind the splash page, then routes by
// the member record for the rest of the page's life.
import { useEffect, useEffectEvent } from "react";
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

  // The router's navigate function changes with every location; routing by the member must run
  // only when preparation ends or the member changes, never on a move to another page.
  const routeByMember = useEffectEvent((signedIn: boolean) => void navigate(signedIn ? MAIN_ROUTE : LOGIN_ROUTE));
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
      <Outlet />
    </>
  );
}

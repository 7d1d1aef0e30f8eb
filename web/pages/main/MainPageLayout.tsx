// The main shell of every signed-in page: the work loop's statuses around a sidebar column and the
// child route's view, with the shell's overlays. Without a member it leads to the login page.
import { Navigate, Outlet } from "react-router-dom";
import { useAppStore } from "../../core/store/app-store.ts";
import { DockerPullingLogs } from "../../work/models/DockerPullingLogs.tsx";
import { ErrorDiagnosis } from "../diagnosis/ErrorDiagnosis.tsx";
import { useGetMemberBalance } from "../nodes/earning-queries.ts";
import { ProfilePopup } from "../profile/ProfilePopup.tsx";
import { LOGIN_PATH } from "../shared/route-paths.ts";
import { FirstInstallTour } from "../tour/FirstInstallTour.tsx";
import { MainPageContextProvider, type MainPageContextValue } from "./main-page-context.tsx";
import { Sidebar } from "./Sidebar.tsx";
import "./main.css";

/** The work loop the shell runs while it is mounted; it answers the statuses it publishes. */
export type UseWorkLoop = () => MainPageContextValue;

export interface MainPageLayoutProps {
  useWorkLoop: UseWorkLoop;
}

export function MainPageLayout({ useWorkLoop }: MainPageLayoutProps) {
  const { dockerStatus, cloudComputingStatus } = useWorkLoop();
  useGetMemberBalance();
  const memberInfo = useAppStore((state) => state.memberInfo);
  if (!memberInfo) return <Navigate to={LOGIN_PATH} replace />;
  return (
    <MainPageContextProvider dockerStatus={dockerStatus} cloudComputingStatus={cloudComputingStatus}>
      <div className="main-shell">
        <aside className="main-shell__sidebar">
          <Sidebar />
        </aside>
        <main className="main-shell__content">
          <Outlet />
        </main>
      </div>
      <ProfilePopup />
      <DockerPullingLogs />
      <ErrorDiagnosis />
      <FirstInstallTour />
    </MainPageContextProvider>
  );
}

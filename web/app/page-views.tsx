// The views of the page's routes, in a part of the bundle of their own: the window shows the
// splash page before they are read, and they load behind it.
import { MainPageLayout } from "../pages/main/MainPageLayout.tsx";
import { useWorkLoop } from "../work/loop/useWorkLoop.ts";

export { LoginPage } from "../pages/login/LoginPage.tsx";
export { MainIndexPage } from "../pages/main/MainIndexPage.tsx";
export { ModelManagerPage } from "../pages/models/ModelManagerPage.tsx";
export { SettingsPage } from "../pages/settings/SettingsPage.tsx";
export { TrainAIPage } from "../pages/train/TrainAIPage.tsx";

/** The main shell with the work loop it runs. */
export function MainShell() {
  return <MainPageLayout useWorkLoop={useWorkLoop} />;
}

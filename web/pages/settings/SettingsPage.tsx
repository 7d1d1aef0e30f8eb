// The settings page: the start-up switch and the device identifier.
import { useTranslation } from "react-i18next";
import { useAppStore } from "../../core/store/app-store.ts";
import { FadingWrapper } from "../shared/FadingWrapper.tsx";
import { AutostartSwitch } from "./AutostartSwitch.tsx";
import { Navbar } from "./Navbar.tsx";
import "./settings.css";

export function SettingsPage() {
  const { t } = useTranslation();
  const deviceId = useAppStore((state) => state.deviceInfo?.identifierForVendor);
  return (
    <FadingWrapper className="settings-page">
      <Navbar />
      <div className="settings-page__rows">
        <div className="settings-row">
          <span>{t("settings.label.automatic_start_on_system_startup")}</span>
          <AutostartSwitch />
        </div>
        <div className="settings-row">
          <span>Device ID</span>
          <span className="settings-row__value" data-testid="device-id">
            {deviceId || "Unknown"}
          </span>
        </div>
      </div>
    </FadingWrapper>
  );
}

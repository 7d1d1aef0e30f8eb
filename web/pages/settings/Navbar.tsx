// The heading bar of the settings page.
import { useTranslation } from "react-i18next";

export function Navbar() {
  const { t } = useTranslation();
  return (
    <header className="settings-navbar">
      <h1 className="settings-navbar__title">{t("settings")}</h1>
    </header>
  );
}

// The login page: the pitch on the left, the account or QR panel on the right, the language and
// About Us row below. While it is shown, deep-link tokens sign in once the user confirms whose
// account they open.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { shellOpener } from "../../core/bridge/shell-services.ts";
import { supportedLanguages } from "../../core/i18n/languages.ts";
import { appPopups } from "../../core/popups/app-popups.ts";
import { confirmDeepLinkMember, useDeepLinkTokens } from "../../core/session/deep-link.ts";
import { useHandleReceiveToken } from "../../core/session/token-step.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { keluIcon } from "../../core/views/images.ts";
import { AccountLogin } from "./AccountLogin.tsx";
import { DownArrow, GlobeIcon } from "./login-icons.tsx";
import { LoginTypeIcon, type LoginMode } from "./LoginTypeIcon.tsx";
import { QRLogin } from "./QRLogin.tsx";
import "./login.css";

export const LOGIN_BACKGROUND = "/assets/images/background/background-login-page.png";

export function LoginPage() {
  const { t, i18n } = useTranslation();
  const [mode, setMode] = useState<LoginMode>("account");
  const aboutUs = useAppStore((state) => state.appConfig?.aboutUsWebviewUrl?.tabAboutUs);
  const deepLinkStep = useHandleReceiveToken();
  useDeepLinkTokens((accessToken) => deepLinkStep.mutate({ accessToken, confirm: confirmDeepLinkMember }));
  const languageName = supportedLanguages.find((language) => language.code === i18n.language)?.name ?? t("language");

  const openAboutUs = () => {
    if (aboutUs) shellOpener.openUrl(aboutUs).catch((error: unknown) => console.error("error", error));
  };

  return (
    <main className="login-page" style={{ backgroundImage: `url("${LOGIN_BACKGROUND}")` }}>
      <section className="login-pitch">
        <h1 className="login-pitch__headline">{t("login.label.ai_edge_computing_sharing_economy")}</h1>
        <div className="login-pitch__pill">
          <span>{t("login.label.train")}</span>
          <img src={keluIcon} alt="" width={20} height={20} />
          <span>{t("login.label.to_earn")}</span>
        </div>
        <p className="login-pitch__line">
          {t("login.label.join_the_global_edge_computing_system_to_earn_more_kelu_now")}
        </p>
      </section>
      <section className="login-side">
        <div className="login-panel" data-testid={`login-panel-${mode}`}>
          <div className="login-panel__corner">
            <span className="login-panel__ribbon">
              {t(mode === "account" ? "login.label.login_with_qr_code" : "login.label.login_with_account")}
            </span>
            <LoginTypeIcon loginType={mode} onClick={() => setMode(mode === "account" ? "qr" : "account")} />
          </div>
          {mode === "account" ? <AccountLogin /> : <QRLogin />}
        </div>
        <div className="login-bottom">
          <button type="button" className="login-language" onClick={() => appPopups.openLanguagePopup()}>
            <GlobeIcon />
            <span>{languageName}</span>
            <DownArrow />
          </button>
          <button type="button" className="login-link" onClick={openAboutUs}>
            {t("login.label.about_us")}
          </button>
        </div>
      </section>
    </main>
  );
}

// The account panel: e-mail or phone number with password. The login button is enabled only for
// a valid form while neither a submission nor this panel's token step runs.
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { currentLanguage } from "../../core/i18n/i18n.ts";
import { isLoginFormValid, loginErrorText, loginWithAccount, type LoginTab } from "../../core/session/account-login.ts";
import { useHandleReceiveToken } from "../../core/session/token-step.ts";
import { Loading } from "../../core/views/Loading.tsx";
import { accountSiteUrl } from "./account-site.ts";

const NO_AUTOFILL = { autoComplete: "off", autoCapitalize: "off", autoCorrect: "off", spellCheck: false } as const;

export function AccountLogin() {
  const { t } = useTranslation();
  const [tab, setTab] = useState<LoginTab>("email");
  const [identifier, setIdentifier] = useState("");
  const [password, setPassword] = useState("");
  const [isSubmitting, setIsSubmitting] = useState(false);
  const tokenStep = useHandleReceiveToken();
  const form = { tab, identifier, password };
  const isBusy = isSubmitting || tokenStep.isPending;
  const canSubmit = isLoginFormValid(form) && !isBusy;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!canSubmit) return;
    setIsSubmitting(true);
    try {
      const answer = await loginWithAccount(form, {
        lang: currentLanguage(),
        now: Date.now(),
        requestId: crypto.randomUUID(),
      });
      tokenStep.mutate({ accessToken: answer.accessToken });
    } catch (error) {
      toast.error(loginErrorText(error));
    } finally {
      setIsSubmitting(false);
    }
  };

  return (
    <form className="login-form" onSubmit={(event) => void submit(event)} noValidate>
      <h1 className="login-panel__title">{t("login.label.welcome_to_kelu_ai")}</h1>
      <div className="login-tabs" role="tablist">
        {(["email", "phone"] as const).map((name) => (
          <button
            key={name}
            type="button"
            role="tab"
            aria-selected={tab === name}
            className="login-tab"
            onClick={() => setTab(name)}
          >
            {t(name === "email" ? "login.label.email" : "login.label.phone_number")}
          </button>
        ))}
      </div>
      <input
        className="login-input"
        name="identifier"
        type="text"
        inputMode={tab === "email" ? "email" : "numeric"}
        placeholder={t(tab === "email" ? "login.label.enter_your_email" : "login.label.enter_your_phone_number")}
        value={identifier}
        disabled={isSubmitting}
        onChange={(event) => setIdentifier(event.target.value)}
        {...NO_AUTOFILL}
      />
      <label className="login-label" htmlFor="login-password">
        {t("login.label.password")}
      </label>
      <input
        id="login-password"
        className="login-input"
        name="password"
        type="password"
        placeholder={t("login.label.enter_password")}
        value={password}
        disabled={isSubmitting}
        onChange={(event) => setPassword(event.target.value)}
        {...NO_AUTOFILL}
      />
      <button
        type="button"
        className="login-link login-link--end"
        disabled={isSubmitting}
        onClick={() => window.open(accountSiteUrl("/password-reset/request"))}
      >
        {t("login.label.forgot_password")}
      </button>
      <button type="submit" className="login-button" disabled={!canSubmit}>
        {isBusy ? <Loading size={14} /> : t("login.label.login")}
      </button>
      <div className="login-divider">
        <span>{t("login.label.or_continue_with")}</span>
      </div>
      <p className="login-register">
        {t("login.label.dont_have_account")}{" "}
        <button type="button" className="login-link" onClick={() => window.open(accountSiteUrl("/register"))}>
          {t("login.label.register")}
        </button>
      </p>
    </form>
  );
}

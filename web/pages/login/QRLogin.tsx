// The QR panel: a code issued for this device, valid for 39 s, answered over the QR-login channel.
// Overlays stack expired, error, spinner; the last code stays drawn beneath them.
import { QRCodeSVG } from "qrcode.react";
import { useTranslation } from "react-i18next";
import { getErrorMessage } from "../../core/http/error-message.ts";
import { qrCodeText, useGetLoginQr, useQrExpiry } from "../../core/session/login-qr.ts";
import { useQrLoginChannel } from "../../core/session/qr-channel.ts";
import { useHandleReceiveToken } from "../../core/session/token-step.ts";
import { Loading } from "../../core/views/Loading.tsx";
import { RetryIcon } from "./login-icons.tsx";

export function QRLogin() {
  const { t } = useTranslation();
  const tokenStep = useHandleReceiveToken();
  useQrLoginChannel((accessToken) => tokenStep.mutate({ accessToken }));
  const qr = useGetLoginQr();
  const expired = useQrExpiry(qr.dataUpdatedAt);
  const code = qr.data?.deviceQRCode;
  const retry = () => void qr.refetch();

  return (
    <div className="qr-login">
      <h1 className="login-panel__title">{t("login.label.scan_qr_code")}</h1>
      <p className="qr-login__line">{t("login.label.use_kelu_ai_mobile_app")}</p>
      <div className="qr-login__square" data-testid="qr-square">
        {code ? (
          <QRCodeSVG value={qrCodeText(code)} size={148} level="L" marginSize={0} bgColor="#ffffff" fgColor="#000000" />
        ) : null}
        {expired ? (
          <div className="qr-login__overlay" data-testid="qr-expired">
            <button type="button" className="qr-login__retry" aria-label={t("login.label.retry")} onClick={retry}>
              <RetryIcon />
            </button>
            <span>{t("login.label.qr_expired")}</span>
          </div>
        ) : null}
        {qr.isError ? (
          <div className="qr-login__overlay" data-testid="qr-error">
            <button type="button" className="qr-login__retry" aria-label={t("login.label.retry")} onClick={retry}>
              <RetryIcon />
            </button>
            <span>{getErrorMessage(qr.error, true)}</span>
          </div>
        ) : null}
        {qr.isFetching || tokenStep.isPending ? (
          <div className="qr-login__overlay" data-testid="qr-busy">
            <Loading size={40} />
          </div>
        ) : null}
      </div>
      <p className="qr-login__how">{t("login.label.how_to_scan_qr_code")}</p>
    </div>
  );
}

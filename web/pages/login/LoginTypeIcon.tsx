// The corner switch of the login panel: a QR symbol in account mode, a screen in QR mode.
import { QrSymbol, ScreenSymbol } from "./login-icons.tsx";

export type LoginMode = "account" | "qr";

export interface LoginTypeIconProps {
  loginType: LoginMode;
  onClick: () => void;
}

export function LoginTypeIcon({ loginType, onClick }: LoginTypeIconProps) {
  return (
    <button
      type="button"
      className="login-type-icon"
      data-testid="login-type-icon"
      aria-label={loginType === "account" ? "qr" : "account"}
      onClick={onClick}
    >
      {loginType === "account" ? <QrSymbol /> : <ScreenSymbol />}
    </button>
  );
}

// The full-window splash shown while the session is prepared.
import { logo, splashBackground } from "./images.ts";

export function LoadingPage() {
  return (
    <div
      data-testid="loading-page"
      style={{
        position: "fixed",
        inset: 0,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
        background: `var(--background) url("${splashBackground}") center / cover no-repeat`,
      }}
    >
      <img src={logo} alt="logo" width={256} height={256} />
    </div>
  );
}

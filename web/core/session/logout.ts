// Logout: the question first; on "confirm" the account service is told (a failure is only
// written to the console), the stored token goes and the store forgets the session.
import { useMutation } from "@tanstack/react-query";
import { nativeCommands } from "../bridge/native-commands.ts";
import { i18n } from "../i18n/i18n.ts";
import { ASK_BUTTON_PRIMARY, appPopups } from "../popups/app-popups.ts";
import { endSession } from "./end-session.ts";
import { withinTime } from "./within-time.ts";

/** The native logout is bounded at 15 s; the page waits a little longer. */
export const LOGOUT_WAIT_LIMIT_MS = 20_000;

/** Tells the account service; never rejects. */
export async function logoutAccount(): Promise<void> {
  try {
    await withinTime(
      nativeCommands.logoutAccount(),
      LOGOUT_WAIT_LIMIT_MS,
      `Failed to send request: no answer within ${LOGOUT_WAIT_LIMIT_MS / 1000} s`,
    );
  } catch (error) {
    console.error("Error logging out", error);
  }
}

/** Signs out locally whatever the account service answered. */
export async function logout(): Promise<void> {
  await logoutAccount();
  await endSession();
}

export const useLogout = () => useMutation({ mutationFn: logout });

/** Asks whether to log out; true only for the "Logout" button. */
export async function confirmLogout(): Promise<boolean> {
  const t = (key: string) => i18n.t(key);
  const answer = await appPopups.openAskPopup({
    title: t("login.label.logout_confirm_title"),
    message: t("login.label.logout_confirm_message"),
    buttons: [
      { id: "cancel", label: t("login.label.logout_confirm_cancel") },
      { id: "confirm", label: t("login.label.logout_confirm_logout"), className: ASK_BUTTON_PRIMARY },
    ],
  });
  return answer === "confirm";
}

// Login tokens handed in by a deep link "kelu-ai-desktop://login/callback?token=…".
import { useEffect, useEffectEvent } from "react";
import { listen, type Unlisten } from "../bridge/ipc.ts";
import type { MemberInfo } from "../http/backend-records.ts";
import { i18n } from "../i18n/i18n.ts";
import { ASK_BUTTON_PRIMARY, appPopups } from "../popups/app-popups.ts";

export const DEEP_LINK_EVENT = "deep-link://new-url";

/** The non-empty login tokens of the event's URLs, in order; any other URL is ignored. */
export function deepLinkTokens(urls: unknown): string[] {
  if (!Array.isArray(urls)) return [];
  const tokens: string[] = [];
  for (const text of urls) {
    if (typeof text !== "string" || !URL.canParse(text)) continue;
    const url = new URL(text);
    const token = url.searchParams.get("token");
    if (url.host === "login" && url.pathname === "/callback" && token) tokens.push(token);
  }
  return tokens;
}

/** Hands every deep-link token to `onToken` while the calling view is mounted. */
export function useDeepLinkTokens(onToken: (token: string) => void): void {
  const handler = useEffectEvent(onToken);

  useEffect(() => {
    let unlisten: Unlisten | undefined;
    let gone = false;
    listen<unknown>(DEEP_LINK_EVENT, (event) => {
      for (const token of deepLinkTokens(event.payload)) handler(token);
    })
      .then((stop) => {
        if (gone) stop();
        else unlisten = stop;
      })
      .catch((error: unknown) => console.error("error", error));
    return () => {
      gone = true;
      unlisten?.();
    };
  }, []);
}

/**
 * Asks whether to sign in as the member a deep-link token belongs to; true only for "Login". A
 * link can come from anywhere, so its token is kept only once the user has seen whose it is.
 */
export async function confirmDeepLinkMember(member: MemberInfo): Promise<boolean> {
  const t = (key: string) => i18n.t(key);
  const named = [member.memberInfo?.fullName, member.memberInfo?.email].filter(Boolean);
  const answer = await appPopups.openAskPopup({
    title: t("login.label.login_with_account"),
    message: (named.length > 0 ? named : [String(member.accountId)]).join("\n"),
    buttons: [
      { id: "cancel", label: t("login.label.logout_confirm_cancel") },
      { id: "confirm", label: t("login.label.login"), className: ASK_BUTTON_PRIMARY },
    ],
  });
  return answer === "confirm";
}

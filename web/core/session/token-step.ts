// The one step that turns a received access token into a signed-in session: the token goes into
// the store, the member is fetched with it, the token is stored, the member is set.
import { useMutation } from "@tanstack/react-query";
import { getErrorMessage } from "../http/error-message.ts";
import type { MemberInfo } from "../http/backend-records.ts";
import { getMemberInfo } from "../http/start-up-calls.ts";
import { useAppStore } from "../store/app-store.ts";
import { secureStore } from "../store/secure-store.ts";

export interface ReceivedToken {
  accessToken: string;
  /**
   * Asked after the member fetch and before anything is kept, for a token from outside the page;
   * without a yes the step ends and the store holds its earlier token again.
   */
  confirm?: (member: MemberInfo) => Promise<boolean>;
}

/**
 * Rejects when the member fetch fails; the token then stays only in the store's memory (an
 * unconfirmed token does not stay at all).
 */
export async function receiveToken({ accessToken, confirm }: ReceivedToken): Promise<void> {
  const earlier = useAppStore.getState().accessToken;
  const giveBack = () => {
    if (useAppStore.getState().accessToken === accessToken) useAppStore.getState().setAccessToken(earlier);
  };
  useAppStore.getState().setAccessToken(accessToken);
  let member: MemberInfo;
  try {
    member = await getMemberInfo();
  } catch (error) {
    if (confirm) giveBack();
    throw error;
  }
  if (confirm && !(await confirm(member))) {
    giveBack();
    return;
  }
  try {
    await secureStore.insertRecord("accessToken", accessToken);
  } catch (error) {
    // Without the secure store the session lasts for this run only.
    console.error("Error", getErrorMessage(error));
  }
  useAppStore.getState().setMemberInfo(member);
}

export const useHandleReceiveToken = () => useMutation({ mutationFn: receiveToken });

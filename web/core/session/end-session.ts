// Ends the signed-in session: the stored token goes, and the store forgets token and member.
import { getErrorMessage } from "../http/error-message.ts";
import { useAppStore } from "../store/app-store.ts";
import { secureStore } from "../store/secure-store.ts";

/** A failure to remove the stored token is written to the console; the store is cleared anyway. */
export async function endSession(): Promise<void> {
  try {
    await secureStore.deleteRecord("accessToken");
  } catch (error) {
    console.error("Error", getErrorMessage(error));
  }
  useAppStore.getState().clearStore();
}

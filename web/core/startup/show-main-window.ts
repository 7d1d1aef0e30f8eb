// Shows the hidden main window and gives it the keyboard focus 100 ms later.
import { shellWindow } from "../bridge/shell-services.ts";

export const FOCUS_DELAY_MS = 100;

/** A failure skips the remaining step and is not reported. */
export async function showMainWindow(): Promise<void> {
  try {
    await shellWindow.show();
    await new Promise((resolve) => setTimeout(resolve, FOCUS_DELAY_MS));
    await shellWindow.setFocus();
  } catch {
    // The window stays as it is; nothing else depends on it.
  }
}

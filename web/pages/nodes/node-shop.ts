// The network's node shop, opened in the user's default browser.
import { shellOpener } from "../../core/bridge/shell-services.ts";

export function openNodeShop(): void {
  shellOpener.openUrl(window.config.WEBSITE_BUY_NODE_URL).catch((error: unknown) => console.error("error", error));
}

// Pages of the account web site that the login panel opens.
import { envConfig } from "../../core/env-config.ts";

/** The site's page at `path`, with the empty query keys the site expects. */
export function accountSiteUrl(path: "/password-reset/request" | "/register"): string {
  return `${envConfig().ACCOUNT_LOGIN_BASE_URL}${path}?continue=&redirect_url=&ref=`;
}

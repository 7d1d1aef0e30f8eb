// The account panel's rules: when the form may be sent, the request body it sends, and the text
// shown when the login is refused.
import { nativeCommands } from "../bridge/native-commands.ts";
import type { LoginAnswer } from "../bridge/native-types.ts";
import { getErrorMessage } from "../http/error-message.ts";
import { withinTime } from "./within-time.ts";

export type LoginTab = "email" | "phone";

export interface LoginForm {
  tab: LoginTab;
  identifier: string;
  password: string;
}

const IDENTIFIER_RULES: Record<LoginTab, RegExp> = {
  email: /^[^\s@]+@[^\s@]+\.[^\s@]+$/,
  phone: /^\d{10}$/,
};

export const MIN_PASSWORD_LENGTH = 6;

/** The native login is bounded at 120 s; the page waits a little longer, then gives up. */
export const LOGIN_WAIT_LIMIT_MS = 130_000;

export function isIdentifierValid(tab: LoginTab, identifier: string): boolean {
  return IDENTIFIER_RULES[tab].test(identifier);
}

export function isLoginFormValid({ tab, identifier, password }: LoginForm): boolean {
  return isIdentifierValid(tab, identifier) && [...password].length >= MIN_PASSWORD_LENGTH;
}

export interface RequestStamp {
  lang: string;
  /** Epoch milliseconds. */
  now: number;
  requestId: string;
}

/** The compact JSON text of the login request, its keys in the order the account service reads. */
export function accountLoginRequestText({ tab, identifier, password }: LoginForm, stamp: RequestStamp): string {
  return JSON.stringify({
    password,
    lang: stamp.lang,
    timeRequest: String(stamp.now),
    request_id: stamp.requestId,
    [tab]: identifier,
  });
}

/** Signs in with the account service; rejects with the command's text, or when no answer comes. */
export function loginWithAccount(form: LoginForm, stamp: RequestStamp): Promise<LoginAnswer> {
  return withinTime(
    nativeCommands.loginWithAccount(accountLoginRequestText(form, stamp)),
    LOGIN_WAIT_LIMIT_MS,
    `Failed to send request: no answer within ${LOGIN_WAIT_LIMIT_MS / 1000} s`,
  );
}

/** The text shown for a refused login: the service's own message, or "Service Unavailable". */
export function loginErrorText(error: unknown): string {
  return getErrorMessage(error, false);
}

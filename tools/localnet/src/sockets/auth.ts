// The authentication record of a socket CONNECT: service name, server account and device token.
import { isRecord } from "../shape.ts";
import { ACCOUNT_SERVICE_NAME } from "../wire.ts";

export interface SocketAccount {
  username: string;
  password: string;
}

/** What is wrong with `auth`, or undefined when the server accepts it. */
export function socketAuthProblem(auth: unknown, account: SocketAccount): string | undefined {
  if (!isRecord(auth)) return "auth record missing";
  if (auth.service !== ACCOUNT_SERVICE_NAME) return "unknown service";
  if (auth.username !== account.username || auth.password !== account.password) return "wrong username or password";
  if (auth.deviceToken !== null && typeof auth.deviceToken !== "string") return "deviceToken must be a text or null";
  return undefined;
}

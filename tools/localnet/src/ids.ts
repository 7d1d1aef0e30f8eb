// Random identifiers and tokens handed out by the stand-in.
import { randomBytes } from "node:crypto";

export function randomHex(length: number): string {
  return randomBytes(Math.ceil(length / 2))
    .toString("hex")
    .slice(0, length);
}

/** A token with a readable prefix, such as "lnt-at-…". */
export function token(prefix: string): string {
  return `${prefix}-${randomBytes(24).toString("base64url")}`;
}

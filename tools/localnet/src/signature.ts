// The request signature the network's services verify: HMAC-SHA256 over the exact body bytes.
import { createHmac, timingSafeEqual } from "node:crypto";

export type SignatureEncoding = "hex" | "base64";

export function sign(key: string, body: Buffer | string, encoding: SignatureEncoding): string {
  return createHmac("sha256", key).update(body).digest(encoding);
}

export function signatureMatches(
  key: string,
  body: Buffer | string,
  encoding: SignatureEncoding,
  signal: string | undefined,
): boolean {
  if (signal === undefined) return false;
  const expected = Buffer.from(sign(key, body, encoding));
  const given = Buffer.from(signal);
  return expected.length === given.length && timingSafeEqual(expected, given);
}

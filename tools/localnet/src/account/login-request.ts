// The login body the page writes: compact JSON, keys password, lang, timeRequest, request_id, then email or phone.
import { EPOCH_MS_TEXT, UUID_V4, isNonEmptyText, isRecord, parseJson } from "../shape.ts";

export interface LoginRequest {
  password: string;
  identifier: { email?: string; phone?: string };
}

const LEADING_KEYS = ["password", "lang", "timeRequest", "request_id"];

/** The login request in `text`, or the text of what is wrong with it. */
export function readLoginRequest(text: string): LoginRequest | string {
  const body = parseJson(text);
  if (!isRecord(body)) return "body must be a JSON object";
  if (JSON.stringify(body) !== text) return "body must be compact JSON";
  const keys = Object.keys(body);
  const identifierKey = keys[4];
  if (
    keys.length !== 5 ||
    LEADING_KEYS.some((key, index) => keys[index] !== key) ||
    (identifierKey !== "email" && identifierKey !== "phone")
  ) {
    return `keys must be ${LEADING_KEYS.join(", ")} and email or phone, in this order`;
  }
  const { password, lang, timeRequest, request_id } = body;
  const identifier = body[identifierKey];
  if (typeof password !== "string") return "password must be a text";
  if (!isNonEmptyText(lang)) return "lang must be a language code";
  if (typeof timeRequest !== "string" || !EPOCH_MS_TEXT.test(timeRequest))
    return "timeRequest must be epoch milliseconds";
  if (typeof request_id !== "string" || !UUID_V4.test(request_id)) return "request_id must be a UUID";
  if (typeof identifier !== "string") return `${identifierKey} must be a text`;
  return { password, identifier: { [identifierKey]: identifier } };
}

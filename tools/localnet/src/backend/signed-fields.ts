// The fields the app adds to every backend request body, as the backend checks them.
import { EPOCH_MS_TEXT, UUID_V4, isNonEmptyText, isRecord, parseJson, type Json, type JsonRecord } from "../shape.ts";

const HOURS_MINUTES = /^\d{2}:\d{2}$/;
const NUMBER_TEXT = /^-?\d+(\.\d+)?$/;

const RULES: [field: string, accepts: (value: Json | undefined) => boolean][] = [
  ["request_id", (value) => typeof value === "string" && UUID_V4.test(value)],
  ["time_request", (value) => typeof value === "string" && EPOCH_MS_TEXT.test(value)],
  ["lang", isNonEmptyText],
  ["client_info", (value) => value === null || isRecord(value)],
  ["timezone", isNonEmptyText],
  ["timeZoneOffset", (value) => typeof value === "string" && HOURS_MINUTES.test(value)],
  ["timeZoneMiniSeconds", (value) => typeof value === "number" && Number.isFinite(value)],
  ["device", (value) => value === undefined || typeof value === "string"],
];

/** The first signed field that is missing or malformed, or undefined when all are sound. */
export function signedFieldProblem(body: JsonRecord): string | undefined {
  for (const [field, accepts] of RULES) {
    if (!accepts(body[field])) return `${field} is missing or malformed`;
  }
  return undefined;
}

/**
 * The text parts of a multipart form as the JSON body they stand for: `client_info` is the JSON
 * text of the device record and `timeZoneMiniSeconds` the text of a number.
 */
export function formFieldsAsBody(fields: Map<string, string>): JsonRecord {
  const body: JsonRecord = Object.fromEntries(fields);
  const clientInfo = fields.get("client_info");
  if (clientInfo !== undefined) {
    const parsed = parseJson(clientInfo);
    if (parsed === undefined) delete body.client_info;
    else body.client_info = parsed;
  }
  const offset = fields.get("timeZoneMiniSeconds");
  if (offset !== undefined) {
    if (NUMBER_TEXT.test(offset)) body.timeZoneMiniSeconds = Number(offset);
    else delete body.timeZoneMiniSeconds;
  }
  return body;
}

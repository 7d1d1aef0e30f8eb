// The one rule that turns any failure of the page into the text shown to the user.
import { isAxiosError, type AxiosError } from "axios";
import { i18n } from "../i18n/i18n.ts";

const STATUS_KEYS: Record<number, string> = {
  400: "error.http.bad_request",
  401: "error.http.unauthorized",
  403: "error.http.forbidden",
  404: "error.http.not_found",
  405: "error.http.method_not_allowed",
  406: "error.http.not_acceptable",
  410: "error.http.gone",
  411: "error.http.length_required",
  412: "error.http.precondition_failed",
  413: "error.http.payload_too_large",
  500: "error.http.internal_server_error",
  502: "error.http.bad_gateway",
  503: "error.http.service_unavailable",
};

/** Command texts that mean the account service could not be reached. */
const UNREACHABLE_COMMAND_TEXTS = ["Failed to send request", "api/account/login"];

interface JobFailure {
  isJobConsumerError: true;
  message: string;
  code: string;
}

interface SchemaFailure {
  name: "ZodError";
  issues: { message: string; path: PropertyKey[] }[];
}

/**
 * The display text of `error`. `remote` chooses whether texts from the backend's answer carry
 * the prefixes "Remote detail: " and "Remote message: ".
 */
export function getErrorMessage(error: unknown, remote = true): string {
  if (typeof error === "string") {
    return UNREACHABLE_COMMAND_TEXTS.some((text) => error.includes(text))
      ? i18n.t("error.http.service_unavailable")
      : error;
  }
  if (isAxiosError(error)) {
    const text = requestFailureText(error, remote);
    if (text !== undefined) return text;
  }
  if (isJobFailure(error)) return `${error.message} (Code: ${error.code})`;
  if (isSchemaFailure(error)) {
    return error.issues.map((issue) => `\n${issue.message} ${issue.path.map(String).join(".")}`).join("");
  }
  return "Unknown error";
}

function requestFailureText(error: AxiosError, remote: boolean): string | undefined {
  if (error.message.includes("Network Error")) {
    return i18n.t(error.request ? "error.http.service_unavailable" : "error.no_internet_connection");
  }
  const body: unknown = error.response?.data;
  const detail = textMember(body, "detail");
  if (detail) return remote ? `Remote detail: ${detail}` : detail;
  const message = textMember(body, "message");
  if (message) return remote ? `Remote message: ${message}` : message;
  const key = error.response === undefined ? undefined : STATUS_KEYS[error.response.status];
  return key === undefined ? undefined : i18n.t(key);
}

function textMember(body: unknown, name: string): string | undefined {
  if (typeof body !== "object" || body === null) return undefined;
  const value = (body as Record<string, unknown>)[name];
  return typeof value === "string" ? value : undefined;
}

function isJobFailure(error: unknown): error is JobFailure {
  return error instanceof Error && (error as Partial<JobFailure>).isJobConsumerError === true;
}

function isSchemaFailure(error: unknown): error is SchemaFailure {
  return error instanceof Error && error.name === "ZodError" && Array.isArray((error as Partial<SchemaFailure>).issues);
}

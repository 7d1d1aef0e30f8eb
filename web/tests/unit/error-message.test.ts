import { AxiosError, AxiosHeaders, type AxiosResponse } from "axios";
import { describe, expect, it } from "vitest";
import { z } from "zod";
import { getErrorMessage } from "../../core/http/error-message.ts";

/** A request-client failure with an answer of `status` and `body`. */
function answered(status: number, body: unknown): AxiosError {
  const config = { headers: new AxiosHeaders() };
  const response: AxiosResponse = { status, statusText: "", headers: {}, config, data: body };
  return new AxiosError(`Request failed with status code ${status}`, "ERR_BAD_REQUEST", config, {}, response);
}

class JobConsumerError extends Error {
  override name = "JobConsumerError";
  readonly isJobConsumerError = true;
  constructor(
    message: string,
    readonly code: string,
  ) {
    super(message);
  }
}

describe("getErrorMessage", () => {
  it.each<[string, unknown, boolean, string]>([
    [
      "account service unreachable",
      "Failed to send request: error sending request for url",
      true,
      "Service Unavailable",
    ],
    [
      "login address in the text",
      "error trying to connect: https://h/v2/api/account/login",
      true,
      "Service Unavailable",
    ],
    [
      "any other command text",
      "Docker is not running: connection refused",
      true,
      "Docker is not running: connection refused",
    ],
    [
      "no answer to a sent request",
      new AxiosError("Network Error", "ERR_NETWORK", undefined, {}),
      true,
      "Service Unavailable",
    ],
    ["no request sent", new AxiosError("Network Error", "ERR_NETWORK"), true, "No internet connection"],
    ["remote message", answered(404, { message: "No such node" }), true, "Remote message: No such node"],
    ["message for the login form", answered(404, { message: "No such node" }), false, "No such node"],
    ["detail before message", answered(400, { detail: "bad field", message: "m" }), true, "Remote detail: bad field"],
    ["detail for the login form", answered(400, { detail: "bad field" }), false, "bad field"],
    ["empty detail gives way to the message", answered(400, { detail: "", message: "m" }), true, "Remote message: m"],
    ["text body", answered(502, "<html>bad gateway</html>"), true, "Bad Gateway"],
    ["status without a text", answered(404, {}), true, "Not Found"],
    ["status outside the table", answered(429, {}), true, "Unknown error"],
    [
      "job failure",
      new JobConsumerError("Upload failed", "UPLOAD_FAILED"),
      true,
      "Upload failed (Code: UPLOAD_FAILED)",
    ],
    ["plain error", new Error("boom"), true, "Unknown error"],
    ["anything else", { status: 500 }, true, "Unknown error"],
    ["nothing", undefined, true, "Unknown error"],
  ])("%s", (_name, error, remote, text) => {
    expect(getErrorMessage(error, remote)).toBe(text);
  });

  it.each([
    [400, "Bad Request"],
    [401, "Unauthorized"],
    [403, "Forbidden"],
    [404, "Not Found"],
    [405, "Method Not Allowed"],
    [406, "Not Acceptable"],
    [410, "Gone"],
    [411, "Length Required"],
    [412, "Precondition Failed"],
    [413, "Payload Too Large"],
    [500, "Internal Server Error"],
    [502, "Bad Gateway"],
    [503, "Service Unavailable"],
  ])("status %i without a text reads %s", (status, text) => {
    expect(getErrorMessage(answered(status, null))).toBe(text);
  });

  it("lists each schema issue on its own line with its path", () => {
    const schema = z.object({ id: z.string(), dockerConfig: z.object({ env: z.array(z.string()) }) });
    const result = schema.safeParse({ id: 7, dockerConfig: { env: ["A=1", 2] } });
    expect(result.success).toBe(false);
    const [first, second] = result.error!.issues;
    expect(getErrorMessage(result.error)).toBe(`\n${first!.message} id\n${second!.message} dockerConfig.env.1`);
  });
});

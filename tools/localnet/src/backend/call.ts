// One signed backend call: the checks a real backend makes before it looks at the request.
import type { Exchange, Route } from "../http/pipeline.ts";
import type { Settings } from "../settings.ts";
import { isRecord, parseJson, type JsonRecord } from "../shape.ts";
import { signatureMatches } from "../signature.ts";
import type { Member } from "../state/member.ts";
import { refuse, success } from "./envelope.ts";
import { bearerToken, checkFixedHeaders } from "./headers.ts";
import { formFieldsAsBody, signedFieldProblem } from "./signed-fields.ts";

/** What a multipart request is signed as, whatever its parts. */
const MULTIPART_SIGNED_TEXT = "{}";

export interface Call {
  /** The JSON body, or the text parts of a multipart form read as one. */
  body: JsonRecord;
  files: Map<string, File>;
}

export interface Endpoint {
  path: string;
  form: "json" | "multipart";
  /** The call needs the member's session (401 otherwise). */
  member: boolean;
  /** The problem with the endpoint's own body fields, or undefined when they are sound. */
  fields?(body: JsonRecord): string | undefined;
  /** The envelope's `data`. */
  answer(call: Call): unknown;
}

export function endpointRoute(endpoint: Endpoint, settings: Settings, member: Member): Route {
  return {
    method: "POST",
    async handle(exchange) {
      const { headers } = exchange.req;
      checkFixedHeaders(headers, settings);
      checkContentType(headers["content-type"], endpoint.form);
      const signed = endpoint.form === "json" ? exchange.body : MULTIPART_SIGNED_TEXT;
      const signal = typeof headers.signal === "string" ? headers.signal : undefined;
      if (signal === undefined) throw refuse(403, "Missing Signal");
      if (!signatureMatches(settings.signingKeys.kelu, signed, "hex", signal)) throw refuse(403, "Invalid Signal");
      if (endpoint.member) {
        const accessToken = bearerToken(headers);
        if (accessToken === undefined || !member.holdsAccessToken(accessToken)) throw refuse(401, "Unauthorized");
      }
      const call = endpoint.form === "json" ? readJson(exchange) : await readForm(exchange);
      const problem = signedFieldProblem(call.body) ?? endpoint.fields?.(call.body);
      if (problem !== undefined) throw refuse(400, problem);
      return { status: 200, body: success(await endpoint.answer(call)) };
    },
  };
}

function checkContentType(contentType: string | undefined, form: Endpoint["form"]): void {
  const mediaType = (contentType ?? "").split(";")[0]!.trim().toLowerCase();
  const expected = form === "json" ? "application/json" : "multipart/form-data";
  if (mediaType !== expected) throw refuse(400, `Content-Type must be ${expected}`);
}

function readJson(exchange: Exchange): Call {
  const body = parseJson(exchange.body.toString("utf8"));
  if (!isRecord(body)) throw refuse(400, "Body must be a JSON object");
  return { body, files: new Map() };
}

async function readForm(exchange: Exchange): Promise<Call> {
  let form: FormData;
  try {
    form = await new Request("http://localnet/", {
      method: "POST",
      headers: { "content-type": exchange.req.headers["content-type"] ?? "" },
      body: new Uint8Array(exchange.body),
    }).formData();
  } catch {
    throw refuse(400, "Body is not a multipart form");
  }
  const fields = new Map<string, string>();
  const files = new Map<string, File>();
  for (const [name, value] of form) {
    if (typeof value === "string") fields.set(name, value);
    else files.set(name, value);
  }
  exchange.form = {
    fields: Object.fromEntries(fields),
    files: [...files].map(([field, file]) => ({ field, name: file.name, type: file.type, size: file.size })),
  };
  return { body: formFieldsAsBody(fields), files };
}

// The account service: login with e-mail or phone and password, and logout.
import type { RequestListener } from "node:http";
import type { FaultTable } from "../faults.ts";
import { Refusal, serviceListener, type Route } from "../http/pipeline.ts";
import type { Recorder } from "../record.ts";
import type { Settings } from "../settings.ts";
import { signatureMatches } from "../signature.ts";
import type { Member } from "../state/member.ts";
import { accountHeaderProblem, loginHeaders, logoutHeaders } from "./headers.ts";
import { readLoginRequest } from "./login-request.ts";

export interface AccountDeps {
  settings: Settings;
  member: Member;
  recorder: Recorder;
  faults: FaultTable;
}

function failureBody(status: number, text: { detail?: string; message?: string }): unknown {
  return { status, message: text.message ?? text.detail ?? "", errors: null };
}

function refuse(status: number, message: string, errors: unknown = null): Refusal {
  return new Refusal(status, message, { status, message, errors });
}

export function accountListener({ settings, member, recorder, faults }: AccountDeps): RequestListener {
  const login: Route = {
    method: "POST",
    handle({ req, body }) {
      const headerProblem = accountHeaderProblem(req, loginHeaders(settings));
      if (headerProblem !== undefined) throw refuse(400, headerProblem);
      const signal = req.headers.signal;
      if (typeof signal !== "string" || !signatureMatches(settings.signingKeys.account, body, "base64", signal)) {
        throw refuse(403, "Invalid Signal");
      }
      const request = readLoginRequest(body.toString("utf8"));
      if (typeof request === "string") throw refuse(400, "Invalid request", [{ message: request, parameter: null }]);
      if (!member.acceptsCredentials(request.identifier, request.password)) {
        throw refuse(401, "Incorrect account or password");
      }
      return { status: 200, body: { status: 200, message: "Success", errors: null, data: member.openSession() } };
    },
  };
  const logout: Route = {
    method: "GET",
    handle({ req }) {
      const headerProblem = accountHeaderProblem(req, logoutHeaders());
      if (headerProblem !== undefined) throw refuse(400, headerProblem);
      return { status: 200, body: { status: 200, message: "Success", errors: null, data: null } };
    },
  };
  return serviceListener({
    name: "account",
    routes: new Map([
      ["/v2/api/account/login", login],
      ["/v2/api/account/logout", logout],
    ]),
    recorder,
    faults,
    failureBody,
  });
}

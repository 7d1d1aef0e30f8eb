// The AI backend's HTTP service: the signed endpoints and the uploaded files they point at.
import type { RequestListener } from "node:http";
import type { FaultTable } from "../faults.ts";
import { serviceListener, type Route } from "../http/pipeline.ts";
import type { Recorder } from "../record.ts";
import type { Settings } from "../settings.ts";
import type { NetworkState } from "../state/network.ts";
import { endpointRoute } from "./call.ts";
import { answerPreflight, corsHeaders } from "./cors.ts";
import { failureBody } from "./envelope.ts";
import { historyEndpoints } from "./history-endpoints.ts";
import { jobEndpoints } from "./job-endpoints.ts";
import { modelEndpoints } from "./model-endpoints.ts";
import { sessionEndpoints } from "./session-endpoints.ts";

export interface BackendDeps {
  settings: Settings;
  state: NetworkState;
  recorder: Recorder;
  faults: FaultTable;
  /** The backend's own address once it listens. */
  baseUrl(): string;
}

export function backendListener({ settings, state, recorder, faults, baseUrl }: BackendDeps): RequestListener {
  const endpoints = [
    ...sessionEndpoints(state),
    ...modelEndpoints(state),
    ...jobEndpoints(state, baseUrl),
    ...historyEndpoints(state),
  ];
  const routes = new Map<string, Route>(
    endpoints.map((endpoint) => [endpoint.path, endpointRoute(endpoint, settings, state.member)]),
  );
  const signed = serviceListener({
    name: "backend",
    routes,
    recorder,
    faults,
    failureBody,
    answerHeaders: corsHeaders,
    intercept: answerPreflight,
  });
  return (req, res) => {
    const file =
      req.method === "GET" ? state.uploads.atPath(new URL(req.url ?? "/", "http://localnet").pathname) : undefined;
    if (file === undefined) {
      signed(req, res);
      return;
    }
    res.writeHead(200, {
      "Content-Type": file.type || "application/octet-stream",
      "Content-Length": file.bytes.length,
    });
    res.end(file.bytes);
  };
}

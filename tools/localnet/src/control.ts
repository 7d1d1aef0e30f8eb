// The control API under /_control/ on the backend's address: drive the network and read what it saw.
import type { IncomingMessage, RequestListener, ServerResponse } from "node:http";
import { parseFaultRequest, type FaultTable } from "./faults.ts";
import { readBody, sendJson } from "./http/io.ts";
import type { Recorder } from "./record.ts";
import { isNonEmptyText, isRecord, isText, parseJson, type Json, type JsonRecord } from "./shape.ts";
import type { AppChannel } from "./sockets/app-channel.ts";
import type { JobChannel } from "./sockets/job-channel.ts";
import { DEMO_MEMBER } from "./state/member.ts";
import type { NetworkState } from "./state/network.ts";
import { packagePath } from "./update/service.ts";

export const CONTROL_PREFIX = "/_control/";
const BODY_LIMIT = 256 * 1024 * 1024;

export interface ControlDeps {
  state: NetworkState;
  recorder: Recorder;
  faults: FaultTable;
  appChannel: AppChannel;
  jobChannel: JobChannel;
  manifestPath: string;
  /** The update host's own address once it listens. */
  updateUrl(): string;
}

/** A control route answers the JSON body of its 200 answer, or throws a ControlError. */
type ControlRoute = (body: JsonRecord, query: URLSearchParams) => unknown;

class ControlError extends Error {}

export function controlListener(deps: ControlDeps): RequestListener {
  const { state, recorder, faults, appChannel, jobChannel } = deps;
  const routes: Record<string, ControlRoute> = {
    "POST orders": (body) => {
      const order = orderOf(body, state);
      return { delivered: jobChannel.pushOrder(order), order };
    },
    "POST poll-orders": (body) => {
      const order = orderOf(body, state);
      state.orders.queueForPolling(order);
      return { queued: state.orders.queuedForPolling().length, order };
    },
    "POST qr-login": (body) => {
      const code = body.deviceQRCode;
      if (code !== undefined && !isNonEmptyText(code)) throw new ControlError("deviceQRCode must be a text");
      const device = code === undefined ? undefined : state.devices.deviceOfQrCode(code);
      if (code !== undefined && device === undefined) throw new ControlError("deviceQRCode was never issued");
      const { accessToken } = state.member.openSession();
      return { delivered: appChannel.loginQr(accessToken, device || undefined), accessToken };
    },
    "POST faults": (body) => {
      const request = parseFaultRequest(body);
      if (typeof request === "string") throw new ControlError(request);
      if (request.clear) faults.clear(request.endpoint);
      else faults.set(request.endpoint, request.fault);
      return { faults: faults.list() };
    },
    "POST catalogue": (body) => {
      if (!Array.isArray(body.items)) throw new ControlError("items must be a list");
      state.catalogue.replace(body.items);
      return { items: state.catalogue.list() };
    },
    "POST update": (body) => {
      const answer: JsonRecord = {};
      if (body.package_base64 !== undefined) {
        if (!isText(body.package_base64) || !isNonEmptyText(body.package_name)) {
          throw new ControlError("package_base64 needs package_name, both texts");
        }
        state.release.package = { name: body.package_name, bytes: Buffer.from(body.package_base64, "base64") };
        answer.package_url = deps.updateUrl() + packagePath(deps.manifestPath, body.package_name);
      }
      if (body.manifest !== undefined) {
        if (!isRecord(body.manifest)) throw new ControlError("manifest must be a JSON object");
        state.release.manifest = body.manifest;
      }
      if (body.release !== undefined) {
        if (typeof answer.package_url !== "string") throw new ControlError("release needs the package");
        state.release.manifest = releaseManifest(body.release, answer.package_url);
      }
      answer.manifest_url = deps.updateUrl() + deps.manifestPath;
      return answer;
    },
    "GET records": (_body, query) => {
      const since = Number(query.get("since") ?? "0");
      if (!Number.isInteger(since) || since < 0) throw new ControlError("since must be a whole number");
      return { records: recorder.list(since) };
    },
    "GET state": () => ({
      member: {
        accountId: DEMO_MEMBER.accountId,
        email: DEMO_MEMBER.email,
        phone: DEMO_MEMBER.phone,
        balance: state.member.balance,
      },
      completedJobs: state.member.completedJobs,
      registeredDevices: state.devices.count(),
      pollOrders: state.orders.queuedForPolling(),
      jobNodes: jobChannel.nodes(),
      qrSockets: appChannel.connectedCount(),
      uploads: state.uploads.summary(),
      faults: faults.list(),
    }),
  };

  return (req, res) => {
    handle(routes, req, res).catch((error: unknown) => sendJson(res, 500, { error: String(error) }));
  };
}

async function handle(routes: Record<string, ControlRoute>, req: IncomingMessage, res: ServerResponse): Promise<void> {
  const url = new URL(req.url ?? "/", "http://localnet");
  const route = routes[`${req.method} ${url.pathname.slice(CONTROL_PREFIX.length)}`];
  const text = (await readBody(req, BODY_LIMIT)).toString("utf8");
  if (route === undefined) {
    sendJson(res, 404, { error: `no control route ${req.method} ${url.pathname}` });
    return;
  }
  const body = text.trim() === "" ? {} : parseJson(text);
  if (!isRecord(body)) {
    sendJson(res, 400, { error: "body must be a JSON object" });
    return;
  }
  try {
    sendJson(res, 200, route(body, url.searchParams));
  } catch (error) {
    if (!(error instanceof ControlError)) throw error;
    sendJson(res, 400, { error: error.message });
  }
}

/** The order a control call sends: `raw` exactly as given, else the template with `order` merged in. */
function orderOf(body: JsonRecord, state: NetworkState): Json {
  if ("raw" in body) return body.raw ?? null;
  if (body.order !== undefined && !isRecord(body.order)) throw new ControlError("order must be a JSON object");
  const order = state.orders.compose(body.order ?? {});
  return body.as_text === true ? JSON.stringify(order) : order;
}

/** The manifest that offers `release` ({version, signature, notes?, pub_date?, platform?}) for one platform. */
function releaseManifest(release: Json | undefined, packageUrl: string): JsonRecord {
  if (!isRecord(release) || !isNonEmptyText(release.version) || !isNonEmptyText(release.signature)) {
    throw new ControlError("release needs version and signature texts");
  }
  const platform = release.platform ?? "linux-x86_64";
  if (!isNonEmptyText(platform)) throw new ControlError("release platform must be a text");
  return {
    version: release.version,
    notes: isText(release.notes) ? release.notes : "",
    pub_date: isText(release.pub_date) ? release.pub_date : new Date().toISOString(),
    platforms: { [platform]: { url: packageUrl, signature: release.signature } },
  };
}

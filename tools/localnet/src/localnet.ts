// Starts every server of the stand-in network on the addresses of the settings, and stops them.
import { createServer, type RequestListener, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { accountListener } from "./account/service.ts";
import { backendListener } from "./backend/service.ts";
import { CONTROL_PREFIX, controlListener } from "./control.ts";
import { FaultTable } from "./faults.ts";
import { sendJson } from "./http/io.ts";
import { Recorder } from "./record.ts";
import type { Address, Settings } from "./settings.ts";
import { AppChannel } from "./sockets/app-channel.ts";
import { JobChannel } from "./sockets/job-channel.ts";
import { NetworkState } from "./state/network.ts";
import { updateListener } from "./update/service.ts";

export interface LocalnetOptions {
  /** The test registry that the catalogue's images name, such as "127.0.0.1:5000". */
  registry: string;
}

export interface LocalnetUrls {
  backend: string;
  account: string;
  appSocket: string;
  jobSocket: string;
  update: string;
}

export interface Localnet {
  urls: LocalnetUrls;
  stop(): Promise<void>;
}

export async function startLocalnet(settings: Settings, options: LocalnetOptions): Promise<Localnet> {
  const state = new NetworkState(options.registry);
  const recorder = new Recorder();
  const faults = new FaultTable();
  const servers = {
    backend: createServer(),
    account: createServer(accountListener({ settings, member: state.member, recorder, faults })),
    appSocket: createServer(notFound),
    jobSocket: createServer(notFound),
    update: createServer(
      updateListener({ manifestPath: settings.update.manifestPath, release: state.release, recorder, faults }),
    ),
  };
  const urls = { backend: "", account: "", appSocket: "", jobSocket: "", update: "" };
  const appChannel = new AppChannel(servers.appSocket, settings.appSocket, recorder, faults);
  const jobChannel = new JobChannel(servers.jobSocket, settings.jobSocket, recorder, faults, state.orders);
  const backend = backendListener({ settings, state, recorder, faults, baseUrl: () => urls.backend });
  const control = controlListener({
    state,
    recorder,
    faults,
    appChannel,
    jobChannel,
    manifestPath: settings.update.manifestPath,
    updateUrl: () => urls.update,
  });
  servers.backend.on("request", ((req, res) =>
    (req.url ?? "").startsWith(CONTROL_PREFIX) ? control(req, res) : backend(req, res)) satisfies RequestListener);

  const addresses: Record<keyof LocalnetUrls, Address> = {
    backend: settings.backend,
    account: settings.account,
    appSocket: settings.appSocket,
    jobSocket: settings.jobSocket,
    update: settings.update,
  };
  const names = Object.keys(servers) as (keyof LocalnetUrls)[];
  try {
    for (const name of names) urls[name] = await listen(servers[name], addresses[name]);
  } catch (error) {
    await Promise.all(names.map((name) => close(servers[name])));
    throw error;
  }

  return {
    urls,
    async stop() {
      await Promise.all([appChannel.io.close(), jobChannel.io.close()]);
      await Promise.all(names.map((name) => close(servers[name])));
    },
  };
}

const notFound: RequestListener = (_req, res) => sendJson(res, 404, { message: "Not Found" });

function listen(server: Server, address: Address): Promise<string> {
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(address.port, address.host, () => {
      server.off("error", reject);
      const bound = server.address() as AddressInfo;
      const host = bound.family === "IPv6" ? `[${bound.address}]` : bound.address;
      resolve(`http://${host}:${bound.port}`);
    });
  });
}

function close(server: Server): Promise<void> {
  return new Promise((resolve) => {
    if (!server.listening) {
      resolve();
      return;
    }
    server.close(() => resolve());
    server.closeAllConnections();
  });
}

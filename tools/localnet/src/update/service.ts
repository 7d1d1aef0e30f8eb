// The update host: the manifest at the configured endpoint and the package it offers.
import { posix } from "node:path";
import type { RequestListener } from "node:http";
import type { FaultTable } from "../faults.ts";
import { serviceListener, type Route } from "../http/pipeline.ts";
import type { Recorder } from "../record.ts";
import type { Release } from "../state/release.ts";

export interface UpdateDeps {
  manifestPath: string;
  release: Release;
  recorder: Recorder;
  faults: FaultTable;
}

/** Where the package named `name` is served, beside the manifest. */
export function packagePath(manifestPath: string, name: string): string {
  return posix.join(posix.dirname(manifestPath), "packages", encodeURIComponent(name));
}

export function updateListener({ manifestPath, release, recorder, faults }: UpdateDeps): RequestListener {
  const manifest: Route = { method: "GET", handle: () => ({ status: 200, body: release.manifest }) };
  return serviceListener({
    name: "update",
    routes: {
      get(path) {
        if (path === manifestPath) return manifest;
        const offered = release.package;
        if (offered === undefined || path !== packagePath(manifestPath, offered.name)) return undefined;
        return {
          method: "GET",
          handle: () => ({ status: 200, body: offered.bytes, contentType: "application/octet-stream" }),
        };
      },
    },
    recorder,
    faults,
    failureBody: (status, text) => ({ status, ...text }),
  });
}

// What the update host offers: the manifest and, when one was given, the package it points at.
import { appVersion } from "../../../version.mjs";
import type { Json } from "../shape.ts";

export interface ReleasePackage {
  name: string;
  bytes: Buffer;
}

export class Release {
  /** At start the host offers the running version, which is no update. */
  manifest: Json = { version: appVersion, notes: "", pub_date: new Date().toISOString(), platforms: {} };
  package: ReleasePackage | undefined;
}

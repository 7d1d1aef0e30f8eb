// What the update host offers: the manifest and, when one was given, the package it points at.
import type { Json } from "../shape.ts";

const CURRENT_VERSION = "0.2.1";

export interface ReleasePackage {
  name: string;
  bytes: Buffer;
}

export class Release {
  /** At start the host offers the running version, which is no update. */
  manifest: Json = { version: CURRENT_VERSION, notes: "", pub_date: new Date().toISOString(), platforms: {} };
  package: ReleasePackage | undefined;
}

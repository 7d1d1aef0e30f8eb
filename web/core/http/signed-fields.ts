// The fields added to every backend request body, in their fixed order.
import type { DeviceInfo } from "../store/device-info.ts";
import { formatOffset, offsetMilliseconds } from "./timezone.ts";

export interface SignedRequestFields {
  request_id: string;
  time_request: string;
  lang: string;
  client_info: DeviceInfo | null;
  timezone: string;
  timeZoneOffset: string;
  timeZoneMiniSeconds: number;
  device?: string;
}

export interface SignedFieldSources {
  requestId: string;
  /** The one clock reading of the request. */
  now: Date;
  lang: string;
  deviceInfo: DeviceInfo | null;
  timeZone: string;
  /** The device token; the field is left out while none is held. */
  device: string | null;
}

export function signedRequestFields(sources: SignedFieldSources): SignedRequestFields {
  const fields: SignedRequestFields = {
    request_id: sources.requestId,
    time_request: String(sources.now.getTime()),
    lang: sources.lang,
    client_info: sources.deviceInfo,
    timezone: sources.timeZone,
    timeZoneOffset: formatOffset(sources.now),
    timeZoneMiniSeconds: offsetMilliseconds(sources.now),
  };
  if (sources.device) fields.device = sources.device;
  return fields;
}

/** The caller's fields followed by the signed fields in their order; a caller's same-named field gives way. */
export function withSignedFields(body: Record<string, unknown>, fields: SignedRequestFields): Record<string, unknown> {
  const record: Record<string, unknown> = {};
  for (const [name, value] of Object.entries(body)) {
    if (!(name in fields)) record[name] = value;
  }
  return Object.assign(record, fields);
}

/** Appends the signed fields to a form as text parts, after the caller's parts. */
export function appendSignedFields(form: FormData, fields: SignedRequestFields): void {
  for (const [name, value] of Object.entries(fields)) {
    form.append(name, typeof value === "string" ? value : JSON.stringify(value));
  }
}

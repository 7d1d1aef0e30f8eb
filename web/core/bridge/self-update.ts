// The shell's self-update service: a check that answers an offer, the download of the offer's
// package with its progress events, the installation of that package, and the close of an offer
// the page no longer needs (the service keeps each offer until then).
import { invoke, listen } from "./ipc.ts";

/** A release the service offers; `rid` names the offer in the service's later calls. */
export interface UpdateOffer {
  rid: number;
  available: boolean;
  /** The running version. */
  currentVersion: string;
  /** The offered version. */
  version: string;
  date?: string | null;
  /** The release notes; may be empty. */
  body?: string | null;
  rawJson?: unknown;
}

/** One event of a download; kinds other than these two are ignored by the page. */
export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: string; data?: unknown };

/** The event through which the service reports the progress of a download. */
export const DOWNLOAD_EVENT = "updater://download";

/** The rejection of every call while the shell runs without its self-update service. */
export const UPDATER_ABSENT = "Plug-in updater is not available";

interface DownloadEventPayload {
  rid: number;
  event: string;
  data?: unknown;
}

export const selfUpdate = {
  /** The offered release, or null when there is none. */
  check: () => invoke<UpdateOffer | null>("plugin:updater|check"),

  /** Resolves once the whole package is downloaded and kept for `install`. */
  download: async (offer: UpdateOffer, onEvent: (event: DownloadEvent) => void): Promise<void> => {
    const stop = await listen<DownloadEventPayload>(DOWNLOAD_EVENT, ({ payload }) => {
      if (payload.rid === offer.rid) onEvent({ event: payload.event, data: payload.data } as DownloadEvent);
    });
    try {
      await invoke<null>("plugin:updater|download", { rid: offer.rid });
    } finally {
      stop();
    }
  },

  /** Installs the package downloaded for `offer`; the process may end inside this call. */
  install: (offer: UpdateOffer) => invoke<null>("plugin:updater|install", { rid: offer.rid }),

  /** Lets the service drop `offer` and its downloaded package; later calls naming it fail. */
  close: (offer: UpdateOffer) => invoke<null>("plugin:resources|close", { rid: offer.rid }),
};

// The page's analytics client: events go to the analytics service's collection endpoint as
// single requests. Nothing is sent while the measurement id is empty or before the layout has
// configured the client; a failed send is dropped.
import { ANALYTICS_MEASUREMENT_ID } from "../build-settings.ts";
import { ANALYTICS_COLLECT_ORIGIN } from "../crash-report/analytics-host.ts";
import { formatEventText } from "./event-format.ts";

export interface AnalyticsConfig {
  /** The signed-in member's `accountId`; absent without a member. */
  user_id?: string | number;
  client_id?: string;
  app_version?: string;
}

export interface AnalyticsEvent {
  action: string;
  category: string;
  label: string;
  nonInteraction?: boolean;
  transport?: "xhr" | "beacon";
}

export type CollectRequest = (url: string) => Promise<unknown>;

const COLLECT_PATH = "/g/collect";

export class AnalyticsClient {
  private config: AnalyticsConfig | null = null;
  /** Stands in for the device while its description is unknown. */
  private readonly fallbackClientId = crypto.randomUUID();
  private readonly sessionId = String(Math.floor(Date.now() / 1000));

  constructor(
    private readonly measurementId: string,
    private readonly collect: CollectRequest = postCollect,
  ) {}

  /** Sets the parameters of every later event; the member's id follows each new configuration. */
  configure(config: AnalyticsConfig): void {
    this.config = config;
  }

  sendEvent(event: AnalyticsEvent): void {
    const url = this.collectUrl(event);
    if (url === undefined) return;
    this.collect(url).catch(() => {
      // Analytics never reaches the user; a lost event is dropped.
    });
  }

  /** The collection address of `event`, or undefined while nothing may be sent. */
  collectUrl(event: AnalyticsEvent): string | undefined {
    if (this.measurementId === "" || this.config === null) return undefined;
    const { user_id, client_id, app_version } = this.config;
    const query = new URLSearchParams({
      v: "2",
      tid: this.measurementId,
      cid: client_id || this.fallbackClientId,
      sid: this.sessionId,
    });
    if (user_id !== undefined && user_id !== "") query.set("uid", String(user_id));
    query.set("en", formatEventText(event.action));
    query.set("ep.event_category", formatEventText(event.category));
    query.set("ep.event_label", formatEventText(event.label));
    if (event.nonInteraction !== undefined) query.set("ep.non_interaction", String(event.nonInteraction));
    if (event.transport !== undefined) query.set("ep.transport", event.transport);
    if (app_version) query.set("ep.app_version", app_version);
    return `${ANALYTICS_COLLECT_ORIGIN}${COLLECT_PATH}?${query.toString()}`;
  }
}

function postCollect(url: string): Promise<unknown> {
  return fetch(url, { method: "POST", mode: "no-cors", credentials: "omit", keepalive: true });
}

export const analytics = new AnalyticsClient(ANALYTICS_MEASUREMENT_ID);

// Job orders: composed from a template, handed to nodes (pushed or polled), matched on completion.
import { randomHex } from "../ids.ts";
import { isRecord, parseJson, type Json, type JsonRecord } from "../shape.ts";

export interface IssuedOrder {
  id: string;
  payload: string | undefined;
  reward: number | undefined;
  image: string | undefined;
  issuedAt: Date;
  completed: boolean;
}

export class Orders {
  private readonly issued = new Map<string, IssuedOrder>();
  private readonly pollQueue: Json[] = [];

  constructor(private readonly defaultImage: () => string) {}

  /** A valid order; fields of `overrides` replace the template's, records merged one level deep. */
  compose(overrides: JsonRecord = {}): JsonRecord {
    const order: JsonRecord = {
      id: randomHex(24),
      orderId: randomHex(24),
      reward: 1.5,
      dockerConfig: { image: this.defaultImage(), env: [] },
      payload: `lnt-payload-${randomHex(16)}`,
      title: "Object detection job",
      icon: "",
      estimateTime: { from: 5, to: 30 },
      specs: { wifi: true, cpu: 1, gpu: 0, memory: 512, downloadSize: 10, chipManufacturer: "any" },
    };
    for (const [key, value] of Object.entries(overrides)) {
      const base = order[key];
      order[key] = isRecord(base) && isRecord(value) ? { ...base, ...value } : value;
    }
    return order;
  }

  /** Remembers what was handed to a node (an order or its JSON text) so its completion can be matched. */
  issue(value: Json): void {
    const order = typeof value === "string" ? parseJson(value) : value;
    if (!isRecord(order) || typeof order.id !== "string") return;
    const dockerConfig = order.dockerConfig;
    this.issued.set(order.id, {
      id: order.id,
      payload: typeof order.payload === "string" ? order.payload : undefined,
      reward: typeof order.reward === "number" ? order.reward : undefined,
      image: isRecord(dockerConfig) && typeof dockerConfig.image === "string" ? dockerConfig.image : undefined,
      issuedAt: new Date(),
      completed: false,
    });
  }

  queueForPolling(value: Json): void {
    this.pollQueue.push(value);
  }

  /** The next queued order for the polling source, now issued. */
  takePolled(): Json | undefined {
    const value = this.pollQueue.shift();
    if (value !== undefined) this.issue(value);
    return value;
  }

  queuedForPolling(): Json[] {
    return [...this.pollQueue];
  }

  byId(id: string): IssuedOrder | undefined {
    return this.issued.get(id);
  }

  /** The order with this payload, preferring one not yet completed. */
  byPayload(payload: string): IssuedOrder | undefined {
    let found: IssuedOrder | undefined;
    for (const order of this.issued.values()) {
      if (order.payload !== payload) continue;
      if (!order.completed) return order;
      found ??= order;
    }
    return found;
  }
}

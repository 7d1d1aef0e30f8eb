// The member's cloud nodes and reward history.
import { isNonEmptyText } from "../shape.ts";
import type { NetworkState } from "../state/network.ts";
import type { Endpoint } from "./call.ts";
import { trainingHistory } from "./training-history.ts";

const YEAR_MS = 365 * 24 * 3600 * 1000;

export function historyEndpoints(state: NetworkState): Endpoint[] {
  const nodeExpiry = new Date(Date.now() + YEAR_MS).toISOString();
  return [
    {
      path: "/api/v5/ql-node/history",
      form: "json",
      member: true,
      answer: () => ({
        item: [
          {
            _id: "localnet-node-0001",
            id: 1001,
            name: "Edge Node",
            status: "VERIFIED",
            expiredAt: nodeExpiry,
            cardBrand: "nvidia",
            textColor: "0xFFFFFFFF",
            backgroundColor: "0xFF009874",
            backgroundImage: "",
            received: 0,
            totalReward: 1000,
          },
        ],
      }),
    },
    {
      path: "/api/v5/history/training",
      form: "json",
      member: true,
      fields: (body) => (isNonEmptyText(body.type) ? undefined : "type is missing or malformed"),
      answer: () => trainingHistory(state),
    },
  ];
}

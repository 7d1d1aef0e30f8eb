// Cloud-node records and a reward-history answer for tests.
import type { CloudNodeRecord, RewardHistoryAnswer } from "../../pages/nodes/earning-records.ts";

export function cloudNode(id: string, fields: Partial<CloudNodeRecord> = {}): CloudNodeRecord {
  return {
    _id: `node-${id}`,
    id,
    name: `Node ${id}`,
    status: "VERIFIED",
    expiredAt: "2099-12-14T12:00:00.000Z",
    cardBrand: "NVIDIA",
    textColor: "0xFFFFFFFF",
    backgroundColor: "0xFF009874",
    backgroundImage: "",
    received: 150,
    totalReward: 1500,
    ...fields,
  };
}

/** Two types; rows 1 and 3 of the first, row 2 of the second. */
export const rewardHistory: RewardHistoryAnswer = {
  totalAmount: 3.5,
  types: [
    { key: "DETECT", label: "Detection", color: "#14C780", type: "DETECT" },
    { key: "SPEECH", label: "Speech", color: "#F5A524", type: "SPEECH" },
  ],
  histories: [
    { id: "1", createdAt: "2026-06-15T10:00:00Z", modelType: "Detection v1", type: "DETECT", trainTime: 12, amount: 1 },
    {
      id: "2",
      createdAt: "2026-06-15T09:00:00Z",
      modelType: "Speech v1",
      type: "SPEECH",
      trainTime: 20,
      amount: 0.000015,
    },
    {
      id: "3",
      createdAt: "2026-06-14T09:00:00Z",
      modelType: "Detection v1",
      type: "DETECT",
      trainTime: 8,
      amount: 0.5,
    },
  ],
  chart: [
    { date: "14/06", DETECT: 0.5 },
    { date: "15/06", DETECT: 1, SPEECH: 2.5 },
  ],
};

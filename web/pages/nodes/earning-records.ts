// The backend's records of the member's earnings: balance, cloud nodes and reward history.

export interface BalanceAnswer {
  profileView: { allKelu: number };
}

export interface CloudNodeRecord {
  _id: string;
  id: string | number;
  name: string;
  status: string;
  /** Date text. */
  expiredAt: string;
  cardBrand: string;
  textColor: string;
  backgroundColor: string;
  backgroundImage: string;
  received: number;
  totalReward: number;
}

export interface CloudNodesAnswer {
  item: CloudNodeRecord[];
}

/** One kind of reward: a filter entry, a chart series and a legend entry. */
export interface RewardType {
  key: string;
  label: string;
  color: string;
  type: string;
}

export interface RewardHistoryEntry {
  id: string;
  createdAt: string;
  modelType: string;
  type: string;
  trainTime: number;
  amount: number;
}

/** One chart bar group: its day-and-month label and one number per type key. */
export type RewardChartRow = { date: string } & Record<string, number | string>;

export interface RewardHistoryAnswer {
  totalAmount?: number;
  types: RewardType[];
  histories: RewardHistoryEntry[];
  chart: RewardChartRow[];
}

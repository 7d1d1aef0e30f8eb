// The queries of the member's earnings. Each posts through the signed request client and yields
// the answer's `data`.
import { useQuery } from "@tanstack/react-query";
import { postForData } from "../../core/http/start-up-calls.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import type { BalanceAnswer, CloudNodesAnswer, RewardHistoryAnswer } from "./earning-records.ts";

export const MEMBER_BALANCE_KEY = ["member", "balance"] as const;
export const CLOUD_NODES_KEY = ["cloudNodes"] as const;
export const REWARD_HISTORY_KEY = ["history", "training"] as const;
export const CLOUD_NODES_REFRESH_MS = 300_000;

/** Stores the balance of the answer; an answer without it fails and leaves the balance as it was. */
export async function fetchMemberBalance(): Promise<BalanceAnswer> {
  const data = await postForData<BalanceAnswer | undefined>("/v2/api/member/balance", {});
  const balance: unknown = data?.profileView?.allKelu;
  if (typeof balance !== "number") throw new Error("The balance answer has no balance");
  useAppStore.getState().setMemberBalance(balance);
  return data as BalanceAnswer;
}

export function useGetMemberBalance() {
  return useQuery({ queryKey: MEMBER_BALANCE_KEY, queryFn: fetchMemberBalance });
}

export function useCloudNodes() {
  return useQuery({
    queryKey: CLOUD_NODES_KEY,
    queryFn: () => postForData<CloudNodesAnswer>("/api/v5/ql-node/history", {}),
    refetchInterval: CLOUD_NODES_REFRESH_MS,
  });
}

export function useRewardHistory(isOpen: boolean) {
  return useQuery({
    queryKey: REWARD_HISTORY_KEY,
    queryFn: () => postForData<RewardHistoryAnswer>("/api/v5/history/training", { type: "ALL" }),
    enabled: isOpen,
  });
}

// One timer per query key, however many views poll it: each view joins the key's poll with its
// interval, the poll ticks at the shortest interval among its members, and it stops when the
// last member leaves.
import { focusManager, hashKey, useQueryClient, type QueryKey } from "@tanstack/react-query";
import { useEffect } from "react";

export interface PollClock {
  setInterval(tick: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

interface Poll {
  members: Map<symbol, number>;
  tick: () => void;
  intervalMs?: number;
  handle?: unknown;
}

export class SharedPolls {
  private readonly polls = new Map<string, Poll>();

  constructor(private readonly clock: PollClock) {}

  /** Joins the poll of `key`; `tick` is used when the poll starts. Returns the leave function. */
  join(key: string, intervalMs: number, tick: () => void): () => void {
    const member = Symbol(key);
    const poll = this.polls.get(key) ?? { members: new Map(), tick };
    this.polls.set(key, poll);
    poll.members.set(member, intervalMs);
    this.reschedule(key, poll);
    return () => {
      poll.members.delete(member);
      this.reschedule(key, poll);
    };
  }

  private reschedule(key: string, poll: Poll): void {
    const intervalMs = poll.members.size === 0 ? undefined : Math.min(...poll.members.values());
    if (intervalMs === poll.intervalMs) return;
    if (poll.handle !== undefined) this.clock.clearInterval(poll.handle);
    poll.intervalMs = intervalMs;
    poll.handle = intervalMs === undefined ? undefined : this.clock.setInterval(poll.tick, intervalMs);
    if (intervalMs === undefined) this.polls.delete(key);
  }
}

const pagePolls = new SharedPolls({
  setInterval: (tick, ms) => globalThis.setInterval(tick, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
});

/** Refetches the query every `intervalMs` while the page is visible and this view is mounted. */
export function useSharedPoll(queryKey: QueryKey, intervalMs: number): void {
  const client = useQueryClient();
  const key = hashKey(queryKey);
  useEffect(
    () =>
      pagePolls.join(key, intervalMs, () => {
        if (focusManager.isFocused()) void client.refetchQueries({ queryKey, exact: true }, { cancelRefetch: false });
      }),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the key's hash stands for the key itself
    [client, key, intervalMs],
  );
}

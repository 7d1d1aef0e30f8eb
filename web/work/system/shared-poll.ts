// One timer per query key, however many views poll it: each view joins the key's poll with its
// interval, the poll ticks at the shortest interval among its members while the page is visible,
// and it stops when the page is hidden or the last member leaves.
import { focusManager, hashKey, useQueryClient, type QueryKey } from "@tanstack/react-query";
import { useEffect } from "react";

export interface PollClock {
  setInterval(tick: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export interface PollVisibility {
  isVisible(): boolean;
  /** Calls `listener` whenever the page turns visible or hidden. */
  subscribe(listener: () => void): void;
}

interface Poll {
  members: Map<symbol, number>;
  tick: () => void;
  intervalMs?: number;
  handle?: unknown;
}

export class SharedPolls {
  private readonly polls = new Map<string, Poll>();

  constructor(
    private readonly clock: PollClock,
    private readonly visibility: PollVisibility,
  ) {
    visibility.subscribe(() => {
      for (const poll of this.polls.values()) this.reschedule(poll);
    });
  }

  /** Joins the poll of `key`; `tick` is used when the poll starts. Returns the leave function. */
  join(key: string, intervalMs: number, tick: () => void): () => void {
    const member = Symbol(key);
    const poll = this.polls.get(key) ?? { members: new Map(), tick };
    this.polls.set(key, poll);
    poll.members.set(member, intervalMs);
    this.reschedule(poll);
    return () => {
      poll.members.delete(member);
      this.reschedule(poll);
      if (poll.members.size === 0) this.polls.delete(key);
    };
  }

  private reschedule(poll: Poll): void {
    const running = poll.members.size > 0 && this.visibility.isVisible();
    const intervalMs = running ? Math.min(...poll.members.values()) : undefined;
    if (intervalMs === poll.intervalMs) return;
    if (poll.handle !== undefined) this.clock.clearInterval(poll.handle);
    poll.intervalMs = intervalMs;
    poll.handle = intervalMs === undefined ? undefined : this.clock.setInterval(poll.tick, intervalMs);
  }
}

const pagePolls = new SharedPolls(
  {
    setInterval: (tick, ms) => globalThis.setInterval(tick, ms),
    clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
  },
  { isVisible: () => focusManager.isFocused(), subscribe: (listener) => void focusManager.subscribe(listener) },
);

/** Refetches the query every `intervalMs` while the page is visible and this view is mounted. */
export function useSharedPoll(queryKey: QueryKey, intervalMs: number): void {
  const client = useQueryClient();
  const key = hashKey(queryKey);
  useEffect(
    () =>
      pagePolls.join(
        key,
        intervalMs,
        () => void client.refetchQueries({ queryKey, exact: true }, { cancelRefetch: false }),
      ),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the key's hash stands for the key itself
    [client, key, intervalMs],
  );
}

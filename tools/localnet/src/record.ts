// The record of everything the stand-in received, with the verdict it gave.

export type ServiceName = "backend" | "account" | "update" | "app-socket" | "job-socket";

export interface Verdict {
  accepted: boolean;
  status?: number;
  reason?: string;
}

export interface RecordEntry {
  seq: number;
  at: string;
  service: ServiceName;
  method: string;
  path: string;
  headers: [string, string][];
  body: string | null;
  form?: unknown;
  verdict: Verdict;
}

export type NewRecordEntry = Omit<RecordEntry, "seq" | "at">;

export class Recorder {
  private readonly entries: RecordEntry[] = [];
  private nextSeq = 1;

  add(entry: NewRecordEntry): RecordEntry {
    const full = { seq: this.nextSeq++, at: new Date().toISOString(), ...entry };
    this.entries.push(full);
    return full;
  }

  /** Entries with a sequence number above `since`, oldest first. */
  list(since = 0): RecordEntry[] {
    return this.entries.filter((entry) => entry.seq > since);
  }
}

/** Raw header pairs in the order they arrived. */
export function headerPairs(rawHeaders: string[]): [string, string][] {
  const pairs: [string, string][] = [];
  for (let i = 0; i + 1 < rawHeaders.length; i += 2) pairs.push([rawHeaders[i]!, rawHeaders[i + 1]!]);
  return pairs;
}

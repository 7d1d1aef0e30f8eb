// The one member account of the stand-in network: credentials, sessions, balance and completed jobs.
import { token } from "../ids.ts";

export const DEMO_MEMBER = {
  accountId: "localnet-member-0001",
  fullName: "Demo Member",
  email: "demo@localnet.test",
  phone: "0123456789",
  password: "demo-pass-1",
  avatar: "",
} as const;

export interface CompletedJob {
  id: string;
  image: string;
  reward: number;
  /** "result-file" when completed with an uploaded file, "inline" with the result itself. */
  form: "result-file" | "inline";
  resultUrl?: string;
  output?: unknown;
  completedAt: string;
}

export interface Session {
  accessToken: string;
  refreshToken: string;
}

export class Member {
  balance = 0;
  readonly completedJobs: CompletedJob[] = [];
  private readonly accessTokens = new Set<string>();

  /** True for the member's e-mail or phone with the member's password. */
  acceptsCredentials(identifier: { email?: string; phone?: string }, password: string): boolean {
    const known = identifier.email === DEMO_MEMBER.email || identifier.phone === DEMO_MEMBER.phone;
    return known && password === DEMO_MEMBER.password;
  }

  openSession(): Session {
    const session = { accessToken: token("lnt-at"), refreshToken: token("lnt-rt") };
    this.accessTokens.add(session.accessToken);
    return session;
  }

  holdsAccessToken(accessToken: string): boolean {
    return this.accessTokens.has(accessToken);
  }

  credit(job: CompletedJob): void {
    this.balance += job.reward;
    this.completedJobs.push(job);
  }
}

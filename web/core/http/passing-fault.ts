// Requests that are tried again after a passing fault: no answer (a network error or the time
// limit) or a server error (5xx). An answer of 4xx, a cancelled request and any failure outside
// the request itself are lasting and end the call at once.
import { isAxiosError } from "axios";

/** How often, and how far apart, a call is tried. */
export interface RetryPlan {
  /** Tries in all, the first included. */
  attempts: number;
  /** The wait before the second try; each later wait is twice the one before. */
  firstWaitMs: number;
  sleep(ms: number): Promise<void>;
}

const NO_ANSWER_CODES = new Set(["ERR_NETWORK", "ECONNABORTED", "ETIMEDOUT", "ECONNRESET", "ECONNREFUSED"]);

export function isPassingFault(error: unknown): boolean {
  if (!isAxiosError(error)) return false;
  if (error.response !== undefined) return error.response.status >= 500;
  return error.code !== undefined && NO_ANSWER_CODES.has(error.code);
}

/**
 * The answer of the first try of `call` that succeeds; the failure of a try that fails for a
 * lasting cause, or of the last try. `call` gets the number of the try, 1 for the first.
 */
export async function retryPassingFaults<T>(call: (attempt: number) => Promise<T>, plan: RetryPlan): Promise<T> {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await call(attempt);
    } catch (error) {
      if (attempt >= plan.attempts || !isPassingFault(error)) throw error;
      const waitMs = plan.firstWaitMs * 2 ** (attempt - 1);
      console.warn(
        `Request failed (${error instanceof Error ? error.message : String(error)}), trying again in ${waitMs} ms`,
      );
      await plan.sleep(waitMs);
    }
  }
}

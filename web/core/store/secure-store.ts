// Records that must survive a restart and must never be written in plain text: the session token
// and the device token. They live in the shell's secure store (the system's credential store).
import { invoke } from "../bridge/ipc.ts";

export type SecureStoreKey = "accessToken" | "device";

export class SecureStore {
  /** Prepares the store before first use. The shell's store needs no preparation. */
  async init(): Promise<void> {}

  async insertRecord(key: SecureStoreKey, value: string): Promise<void> {
    await invoke<null>("plugin:secure-store|set", { key, value });
  }

  /** The stored text, or null when there is no record. */
  async getRecord(key: SecureStoreKey): Promise<string | null> {
    return (await invoke<string | null>("plugin:secure-store|get", { key })) ?? null;
  }

  /** Removes the record; removing an absent record is no error. */
  async deleteRecord(key: SecureStoreKey): Promise<void> {
    await invoke<null>("plugin:secure-store|delete", { key });
  }
}

export const secureStore = new SecureStore();

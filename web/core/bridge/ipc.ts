// The shell's command bridge. The shell injects `window.__KELU_IPC__` into the app's top frame;
// these two functions are the page's only way to reach it.

/** What an event listener receives. */
export interface BridgeEvent<T> {
  event: string;
  payload: T;
}

export type Unlisten = () => void;

interface KeluIpc {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: BridgeEvent<unknown>) => void): Promise<Unlisten>;
}

declare global {
  interface Window {
    __KELU_IPC__?: KeluIpc;
  }
}

/** Text of the rejection when the page runs without the shell. */
export const NO_BRIDGE = "The command bridge is not available";

function bridge(): KeluIpc | undefined {
  return typeof window === "undefined" ? undefined : window.__KELU_IPC__;
}

/**
 * Calls a command with one record of camelCase arguments (an empty one when it takes none). Resolves with the command's JSON answer
 * or rejects with its error text, a plain string.
 */
export function invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  const ipc = bridge();
  if (ipc === undefined) return Promise.reject(NO_BRIDGE);
  return ipc.invoke(cmd, args ?? {}) as Promise<T>;
}

/** Subscribes to a shell event; resolves with the function that ends the subscription. */
export function listen<T>(event: string, handler: (event: BridgeEvent<T>) => void): Promise<Unlisten> {
  const ipc = bridge();
  if (ipc === undefined) return Promise.reject(NO_BRIDGE);
  return ipc.listen(event, handler as (event: BridgeEvent<unknown>) => void);
}

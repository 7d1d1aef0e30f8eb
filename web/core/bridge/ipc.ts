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
  /** The bytes that a command's answer offered under `stream`, once; rejects with a text. */
  takeBytes(stream: string): Promise<Uint8Array<ArrayBuffer>>;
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

/** The answer of a command whose answer is bytes: the name under which the page takes them, once, and how many the
 * file declared. */
interface BytesAnswer {
  stream: string;
  size: number;
}

/** Start of the rejection text when the bytes of an answer stop coming. */
export const BYTES_BROKE_OFF = "The bytes of the answer could not be read";

/**
 * Calls a command whose answer is bytes and resolves with them. The command answers with the name of a stream of its
 * bytes, which the shell then hands to the page in one piece. Rejects with the command's error text, or with a text
 * starting `BYTES_BROKE_OFF` when the bytes cannot be taken (the stream failed on its way, or it holds more bytes than
 * the command announced).
 */
export async function invokeBytes(cmd: string, args?: Record<string, unknown>): Promise<Uint8Array<ArrayBuffer>> {
  const ipc = bridge();
  if (ipc === undefined) throw NO_BRIDGE;
  const { stream, size } = await invoke<BytesAnswer>(cmd, args);
  let bytes: Uint8Array<ArrayBuffer>;
  try {
    bytes = await ipc.takeBytes(stream);
  } catch (error) {
    throw `${BYTES_BROKE_OFF}: ${error instanceof Error ? error.message : String(error)}`;
  }
  // A file whose archive ends early holds the bytes that came.
  if (bytes.length > size) throw `${BYTES_BROKE_OFF}: more than ${size} bytes`;
  return bytes;
}

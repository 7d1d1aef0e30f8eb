// The shell's command bridge, injected into the page by the native side.

export type Unlisten = () => Promise<void>;

export interface KeluIpc {
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  listen<T = unknown>(
    event: string,
    handler: (message: { event: string; payload: T }) => void,
  ): Promise<Unlisten>;
}

declare global {
  interface Window {
    __KELU_IPC__: KeluIpc;
    config?: Record<string, string>;
  }
}

export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return window.__KELU_IPC__.invoke<T>(cmd, args);
}

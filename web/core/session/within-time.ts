// Bounds the wait for an outside service.

/** Settles like `promise`, or rejects with `text` when it has not settled within `limitMs`. */
export function withinTime<T>(promise: Promise<T>, limitMs: number, text: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_resolve, reject) => {
    timer = setTimeout(() => reject(text), limitMs);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

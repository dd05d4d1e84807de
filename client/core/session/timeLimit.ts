// A call that may hang (a network that drops packets rather than refusing)
// given a limit: past it the caller goes on without the answer, and the call
// is told to stop through its signal.

export class TimeLimitExceeded extends Error {
  constructor(limitMs: number) {
    super(`No answer within ${limitMs} ms.`);
    this.name = 'TimeLimitExceeded';
  }
}

export function withinTimeLimit<T>(call: (signal: AbortSignal) => Promise<T> | T, limitMs: number): Promise<T> {
  const controller = new AbortController();
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => {
      controller.abort();
      reject(new TimeLimitExceeded(limitMs));
    }, limitMs);
    let started: Promise<T>;
    try {
      started = Promise.resolve(call(controller.signal));
    } catch (error) {
      started = Promise.reject(error instanceof Error ? error : new Error(String(error)));
    }
    started.then(resolve, reject).finally(() => clearTimeout(timer));
  });
}

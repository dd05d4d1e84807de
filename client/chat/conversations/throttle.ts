// Work asked for in bursts (a list reload per live message) runs at once when
// nothing ran lately, then at most once per interval: every request made
// meanwhile is served by one run when the interval ends.

export const LIST_RELOAD_INTERVAL_MS = 250;

export interface Throttle {
  request(): void;
  /** Drops a run still waiting for its interval. */
  cancel(): void;
}

export function createThrottle(run: () => void, intervalMs: number): Throttle {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let waiting = false;

  const fire = () => {
    run();
    timer = setTimeout(() => {
      timer = null;
      if (!waiting) return;
      waiting = false;
      fire();
    }, intervalMs);
  };

  return {
    request() {
      if (timer === null) fire();
      else waiting = true;
    },
    cancel() {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      waiting = false;
    },
  };
}

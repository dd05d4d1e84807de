/** Time source of the server. Tests pass a manual clock to move time forward. */
export interface Clock {
  now(): number;
}

export const systemClock: Clock = { now: () => Date.now() };

export class ManualClock implements Clock {
  constructor(private current = Date.parse('2026-03-02T09:00:00.000Z')) {}
  now(): number {
    return this.current;
  }
  advance(ms: number): void {
    this.current += ms;
  }
  set(ms: number): void {
    this.current = ms;
  }
}

/**
 * Time stamps for stored rows. Two rows written in the same millisecond still get
 * distinct, ordered stamps, so a `createdAt` works as a paging cursor.
 */
export class Stamper {
  private last = 0;
  constructor(private readonly clock: Clock) {}
  next(): string {
    const now = Math.max(this.clock.now(), this.last + 1);
    this.last = now;
    return new Date(now).toISOString();
  }
  nowIso(): string {
    return new Date(this.clock.now()).toISOString();
  }
}

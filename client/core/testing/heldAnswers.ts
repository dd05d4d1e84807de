import type { FakeServer } from './fakeServer';

// Answers a route of the fake server only when the test says so, in any
// order: the races between requests on their way are the test's to arrange.
// Settling waits for the answer to reach whoever asked, so it needs the real
// `setImmediate` (fake timers that leave it alone are fine).

export interface HeldAnswers {
  /** Requests made so far and not yet answered, in the order they were made. */
  readonly waiting: number;
  /** Answers the `index`-th request made to the route (0: the first ever) with `data` as the envelope's data. */
  answer(index: number, data: unknown): Promise<void>;
  /** Fails the `index`-th request as a network failure does. */
  fail(index: number): Promise<void>;
}

export function holdAnswers(server: FakeServer, route: string): HeldAnswers {
  const calls: { settle: (response: Response | Error) => void; done: boolean }[] = [];
  server.on(route, () => {
    return new Promise<Response>((resolve, reject) => {
      const call = {
        done: false,
        settle(outcome: Response | Error) {
          call.done = true;
          if (outcome instanceof Error) reject(outcome);
          else resolve(outcome);
        },
      };
      calls.push(call);
    });
  });
  const settle = async (index: number, outcome: Response | Error) => {
    const call = calls[index];
    if (call === undefined || call.done) throw new Error(`no request ${index} waiting on ${route}`);
    call.settle(outcome);
    // Lets the answer travel through the transport's promise chain (reading the body takes a few turns).
    for (let turn = 0; turn < 3; turn += 1) await new Promise((resolve) => setImmediate(resolve));
  };
  return {
    get waiting() {
      return calls.filter((call) => !call.done).length;
    },
    answer: (index, data) => settle(index, Response.json({ data })),
    fail: (index) => settle(index, new TypeError('Failed to fetch')),
  };
}

import type { FakeServer } from './fakeServer';

// Answers a route of the fake server only when the test says so, in any
// order: the races between requests on their way are the test's to arrange.
// Settling waits for the answer to reach whoever asked, so it needs the real
// `setImmediate` (fake timers that leave it alone are fine).

export interface HeldAnswers {
  /** Requests made so far and not yet answered, in the order they were made. */
  readonly waiting: number;
  /** Answers the `index`-th request made to the route (0: the first ever) with `data` as the envelope's data, once it has been made. */
  answer(index: number, data: unknown): Promise<void>;
  /** Answers the `index`-th request with `body` as the whole answer (`data` and what goes beside it). */
  answerBody(index: number, body: Record<string, unknown>): Promise<void>;
  /** Fails the `index`-th request as a network failure does. */
  fail(index: number): Promise<void>;
}

/** Turns of the event loop an answer is given to reach the caller, and a request made after an answer to be made. */
const TURNS = 3;

const turn = () => new Promise((resolve) => setImmediate(resolve));

/**
 * A response read in microtasks alone: a real one's body is read on the
 * runtime's own schedule, which a loaded machine can stretch past any number
 * of turns.
 */
function envelope(body: Record<string, unknown>): Response {
  const text = JSON.stringify(body);
  const response = { status: 200, ok: true, headers: new Headers({ 'Content-Type': 'application/json' }), text: async () => text, json: async () => JSON.parse(text) as unknown };
  return { ...response, clone: () => response } as unknown as Response;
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
    for (let turns = 0; calls[index] === undefined && turns < TURNS; turns += 1) await turn();
    const call = calls[index];
    if (call === undefined || call.done) throw new Error(`no request ${index} waiting on ${route}`);
    call.settle(outcome);
    for (let turns = 0; turns < TURNS; turns += 1) await turn();
  };
  return {
    get waiting() {
      return calls.filter((call) => !call.done).length;
    },
    answer: (index, data) => settle(index, envelope({ data })),
    answerBody: (index, body) => settle(index, envelope(body)),
    fail: (index) => settle(index, new TypeError('Failed to fetch')),
  };
}

// Waits for what moves to come to rest, so a test reads the state reached and
// never a frame of the way there. A busy machine draws fewer frames: how long
// a motion takes in wall time is not something a test can count on.
import type { PageSession } from './cdp.ts';
import { sleep, waitFor } from './display.ts';

/**
 * Reads `read` until it gives the same value (as JSON) `times` times in a row,
 * `intervalMs` apart, and answers that value: for motion driven from script
 * (springs), which no animation event reports the end of.
 */
export async function steady<T>(what: string, read: () => Promise<T> | T, times = 3, intervalMs = 150, timeoutMs = 15_000): Promise<T> {
  let last = '';
  let same = 0;
  return waitFor(
    `${what} to keep still`,
    async () => {
      const value = await read();
      const now = JSON.stringify(value);
      same = now === last ? same + 1 : 0;
      last = now;
      if (same + 1 >= times) return { value };
      await sleep(intervalMs);
      return undefined;
    },
    timeoutMs,
    0,
  ).then(({ value }) => value);
}

/**
 * Waits until every finite CSS animation, transition and scripted element
 * animation in the page has finished (endless ones, such as an idle pulse,
 * are left out). One that starts meanwhile is waited for as well.
 */
export async function animationsDone(page: PageSession, timeoutMs = 15_000): Promise<void> {
  await waitFor(
    'the page’s animations to finish',
    () =>
      page.evaluate<boolean>(`(async () => {
        const running = () => document.getAnimations().filter((a) => a.playState === 'running' && a.effect?.getComputedTiming().endTime !== Infinity);
        await Promise.all(running().map((a) => a.finished.catch(() => undefined)));
        return running().length === 0;
      })()`),
    timeoutMs,
  );
}

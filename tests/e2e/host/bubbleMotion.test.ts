// The bubble's idle motion in the real host: stepped at its own low rates
// rather than at the display's, standing still while the bubble is hidden or
// the user is away (a minute without input, by the host's idle reading), and
// going on at the next input from where it stood.
import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import type { PageSession } from '../lib/cdp.ts';
import { waitFor, xdotool } from '../lib/display.ts';
import { recordEvents } from '../lib/host.ts';
import { hostSuite } from '../lib/hostSuite.ts';
import { pickTrayEntry } from '../lib/tray.ts';

const suite = hostSuite();

async function bubbleOfSettledHost(): Promise<PageSession> {
  const bubble = await (await suite.launch(suite.user())).page('bubble');
  await waitFor('the bubble to show', async () => (await bubble.evaluate('document.visibilityState')) === 'visible' || undefined);
  return bubble;
}

interface Motion {
  name: string;
  playState: string;
  currentTime: number;
}
/** The bubble's endless animations, named by their keyframes. */
const motion = (bubble: PageSession) =>
  bubble.evaluate<Motion[]>(`document.getAnimations()
    .filter((a) => a.effect.getComputedTiming().iterations === Infinity)
    .map((a) => ({ name: a.animationName.replace(/^_|_.*$/g, ''), playState: a.playState, currentTime: a.currentTime }))`);

const STEPS_A_SECOND = { ripple: 12, breathe: 12, sweep: 24 } as Record<string, number>;
const RING_STEP = 1000 / STEPS_A_SECOND.ripple!;

/** The rings' time once it has stayed the same for `ms` (in the page), else undefined. */
const stillOver = (bubble: PageSession, ms: number) =>
  bubble.evaluate<number | undefined>(`(async () => {
    const ring = () => document.getAnimations().find((a) => a.animationName.includes('ripple')).currentTime;
    const before = ring();
    await new Promise((r) => setTimeout(r, ${ms}));
    return ring() === before ? before : undefined;
  })()`);
const standingStill = (bubble: PageSession) => waitFor('the motion to stand still', () => stillOver(bubble, 2 * RING_STEP));

/**
 * Starts watching in the page for the rings' next step after `subscribe`
 * (page code taking the function to call) reports the cause; `firstStep`
 * answers the time they stood at then and the first time shown after it.
 */
async function watchNextStep(bubble: PageSession, subscribe: string) {
  await bubble.evaluate(`(() => {
    const ring = () => document.getAnimations().find((a) => a.animationName.includes('ripple'));
    window.__step = null;
    (${subscribe})(() => {
      if (window.__step) return;
      const stood = ring().currentTime;
      window.__step = { stood, next: null };
      const look = () => (ring().currentTime !== stood ? (window.__step.next = ring().currentTime) : setTimeout(look, 5));
      look();
    });
    return true;
  })()`);
  return {
    firstStep: () =>
      waitFor('the rings to step', () =>
        bubble.evaluate<{ stood: number; next: number } | undefined>(`window.__step?.next != null ? window.__step : undefined`),
      ),
  };
}

describe('the bubble idle motion', () => {
  it('moves every piece in its own steps, each a whole number of steps from the start', async () => {
    const bubble = await bubbleOfSettledHost();
    const first = await motion(bubble);
    expect(first.map((m) => m.name).sort()).toEqual(['breathe', 'ripple', 'ripple', 'sweep']);
    const later = await waitFor('the motion to go on', async () => {
      const now = await motion(bubble);
      return now.every((m, at) => m.currentTime > first[at]!.currentTime) ? now : undefined;
    });
    for (const { name, playState, currentTime } of [...first, ...later]) {
      // Held by the page's stepping, not run by the engine at its display rate.
      expect(playState).toBe('paused');
      const steps = (currentTime * STEPS_A_SECOND[name]!) / 1000;
      expect(Math.abs(steps - Math.round(steps))).toBeLessThan(1e-6);
    }
  });

  it('stands still while the bubble is hidden and goes on where it stood when shown', async () => {
    const bubble = await bubbleOfSettledHost();
    await pickTrayEntry(suite.display.env, 2); // "Show Chat Bubble": off
    await waitFor('the bubble to hide', async () => (await bubble.evaluate('document.visibilityState')) === 'hidden' || undefined);
    const stood = await standingStill(bubble);
    expect((await motion(bubble)).every((m) => m.playState === 'paused')).toBe(true);

    const shown = await watchNextStep(bubble, `(go) => document.addEventListener('visibilitychange', () => document.visibilityState === 'visible' && go())`);
    await pickTrayEntry(suite.display.env, 2);
    const step = await shown.firstStep();
    expect(step.stood).toBe(stood);
    expect(step.next - stood).toBeCloseTo(RING_STEP, 6);
  });

  it('stands still while the user is away and takes up at the next input one step on', { timeout: 150_000 }, async () => {
    const bubble = await bubbleOfSettledHost();
    const presence = await recordEvents(bubble, 'user:away');
    xdotool(suite.display.env, 'mousemove', '700', '500');
    // A minute without input, as the host reads it.
    await waitFor('the host to read the user as away', async () => (await presence()).at(-1) === true || undefined, 100_000, 250);
    const stood = await standingStill(bubble);
    expect(await stillOver(bubble, 1000)).toBe(stood); // and still a second later
    const back = await watchNextStep(bubble, `(go) => window.__ZELVO_HOST__.listen('user:away', (away) => away === false && go())`);

    xdotool(suite.display.env, 'mousemove', '720', '520');
    const step = await back.firstStep();
    expect(step.stood).toBe(stood);
    expect(step.next - stood).toBeCloseTo(RING_STEP, 6);
    expect(await presence()).toEqual([true, false]);
  });

  it('stands still while the screen saver runs, started at once rather than after a minute', async () => {
    const bubble = await bubbleOfSettledHost();
    const presence = await recordEvents(bubble, 'user:away');
    const { env } = suite.display;
    xdotool(env, 'mousemove', '700', '500');
    execFileSync('xset', ['s', 'activate'], { env });
    await waitFor('the host to read the user as away', async () => (await presence()).at(-1) === true || undefined);
    await standingStill(bubble);
    xdotool(env, 'mousemove', '720', '520'); // the saver ends at the input
    await waitFor('the user back', async () => (await presence()).at(-1) === false || undefined);
    expect(await presence()).toEqual([true, false]);
  });
});


// The desktop views in the real host: the panel card opening out of the
// bubble and closing into it, dragging the bubble, resizing the panel from a
// grip, the bubble's unread badge and the monitoring pill's flash. Pointer
// input goes through X (xdotool) where the window manager has to take part.
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { PageSession } from '../lib/cdp.ts';
import { screenshot, startDisplay, visibleWindows, waitFor, xdotool, type VirtualDisplay } from '../lib/display.ts';
import { configFile, invoke, launchHost, launchSettled, newProfile, recordEvents, type HostProfile, type RunningHost } from '../lib/host.ts';
import { cardSettled } from '../lib/chatPage.ts';
import { click, findByRole, textOf } from '../lib/screen.ts';
import { animationsDone, steady } from '../lib/settle.ts';

const ARTIFACTS = resolve(import.meta.dirname, '../../artifacts');

let display: VirtualDisplay;
let profile: HostProfile;
let host: RunningHost | undefined;

beforeAll(async () => {
  display = await startDisplay();
  mkdirSync(ARTIFACTS, { recursive: true });
});
afterAll(async () => {
  await display.stop();
});
afterEach(async () => {
  await host?.stop();
  host = undefined;
  profile?.remove();
});

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
// The host lets the pointer through the windows' transparent parts and takes it
// again over the bubble and the card, in rounds of about 30 a second; after the
// pointer arrives somewhere, this leaves it several rounds to catch up.
const POINTER_SETTLE_MS = 400;
const isVisible = async (page: PageSession) => (await page.evaluate('document.visibilityState')) === 'visible';
const geometry = (page: PageSession) =>
  page.evaluate<{ x: number; y: number; width: number; height: number }>(
    '({ x: window.screenX, y: window.screenY, width: window.innerWidth, height: window.innerHeight })',
  );

async function settledHost(): Promise<{ panel: PageSession; bubble: PageSession; monitor: PageSession }> {
  profile = newProfile(display.env);
  host = await launchSettled(profile);
  const [panel, bubble, monitor] = await Promise.all([host.page('panel'), host.page('bubble'), host.page('monitor')]);
  await waitFor('the bubble to show', async () => (await isVisible(bubble)) || undefined);
  return { panel, bubble, monitor };
}

/** Clicks the middle of the bubble window with the real pointer. */
async function clickBubble(bubble: PageSession) {
  const at = await geometry(bubble);
  xdotool(display.env, 'mousemove', '--sync', String(at.x + at.width / 2), String(at.y + at.height / 2));
  await sleep(POINTER_SETTLE_MS);
  xdotool(display.env, 'click', '1');
}

describe('the panel card', () => {
  it('opens itself once for a signed-out user', async () => {
    profile = newProfile(display.env);
    host = await launchHost(profile);
    const panel = await host.page('panel');
    await waitFor('the panel to open', async () => (await isVisible(panel)) || undefined);
    await findByRole(panel, 'heading', 'Sign in to Team Chat');
    const opened = await recordEvents(panel, 'panel:open');
    await sleep(1500);
    expect(await opened()).toEqual([]);
    expect(visibleWindows(display.env, 'Zelvo Chat')).toHaveLength(1);
  });

  it('grows out of the bubble on a click, takes the bubble into its corner, and closes back into it', async () => {
    const { panel, bubble } = await settledHost();
    const bubbleBefore = await geometry(bubble);
    // Samples of the card's opacity from the moment the panel is told to open,
    // and the moment the bubble window went away.
    await panel.evaluate(`(() => {
      window.__cardSamples = [];
      window.__ZELVO_HOST__.listen('panel:open', () => {
        const card = document.querySelector('button[aria-label="Close"]').closest('[style*="opacity"]');
        const sample = () => {
          window.__cardSamples.push([Date.now(), Number(getComputedStyle(card).opacity)]);
          // On until the card shows whole (however few frames a busy machine draws), with a bound.
          const last = window.__cardSamples.at(-1)[1];
          if (last < 1 && window.__cardSamples.length < 2000) requestAnimationFrame(sample);
        };
        sample();
      });
      return true;
    })()`);
    await bubble.evaluate(`(() => {
      document.addEventListener('visibilitychange', () => { if (document.hidden) window.__bubbleHiddenAt = Date.now(); });
      return true;
    })()`);

    await clickBubble(bubble);
    await waitFor('the panel to open', async () => (await isVisible(panel)) || undefined);
    await waitFor('the bubble to dock', async () => (await bubble.evaluate('window.__bubbleHiddenAt')) ?? undefined);
    await findByRole(panel, 'button', 'Close chat');
    await waitFor('the card to show whole', async () => (await panel.evaluate<number>('window.__cardSamples.at(-1)?.[1] ?? 0')) === 1 || undefined);

    // Beside the bubble: the docked bubble's centre is where the bubble window's centre was.
    const placed = await steady('the panel window', () => geometry(panel));
    expect({ x: placed.x + placed.width - 42, y: placed.y + placed.height - 46 }).toEqual({
      x: bubbleBefore.x + bubbleBefore.width / 2,
      y: bubbleBefore.y + bubbleBefore.height / 2,
    });
    // The bubble window went away only once the card had begun to show.
    const hiddenAt = await bubble.evaluate<number>('window.__bubbleHiddenAt');
    const samples = await panel.evaluate<[number, number][]>('window.__cardSamples');
    const firstShown = samples.find(([, opacity]) => opacity > 0);
    expect(firstShown).toBeDefined();
    expect(hiddenAt).toBeGreaterThanOrEqual(firstShown![0]);
    expect(samples.at(-1)?.[1]).toBe(1);
    screenshot(display.env, resolve(ARTIFACTS, 'desktop-panel-open.png'));

    await click(await findByRole(panel, 'button', 'Close'));
    await waitFor('the panel to hide', () => visibleWindows(display.env, 'Zelvo Chat').length === 0 || undefined);
    await waitFor('the bubble to come back', async () => (await isVisible(bubble)) || undefined);
    expect(await geometry(bubble)).toMatchObject({ x: bubbleBefore.x, y: bubbleBefore.y });
  });

  it('resizes from its bottom-right grip, and remembers the size once the pointer is released', async () => {
    const { panel } = await settledHost();
    await invoke(panel, 'toggle_panel');
    await findByRole(panel, 'button', 'Close chat');
    await cardSettled(panel);
    const before = await steady('the panel window', () => geometry(panel));
    // The grip straddles the card's corner: 12 px in from the right, 84 px up from the bottom.
    const gripX = before.x + before.width - 12;
    const gripY = before.y + before.height - 84;
    xdotool(display.env, 'mousemove', '--sync', String(gripX), String(gripY));
    await sleep(POINTER_SETTLE_MS);
    xdotool(display.env, 'mousedown', '1');
    // Inward, so the work area's margin (the panel opens at the screen's edge) does not cut the size.
    for (let step = 1; step <= 6; step++) {
      xdotool(display.env, 'mousemove', '--sync', String(gripX - step * 5), String(gripY - step * 7));
      await sleep(60);
    }
    await sleep(300);
    const file = configFile(profile, 'panel-size.json');
    expect(existsSync(file)).toBe(false); // sizes go to disk only when the gesture ends
    xdotool(display.env, 'mouseup', '1');

    const wanted = { width: before.width - 30, height: before.height - 42 };
    await waitFor('the panel to take its new size', async () => {
      const now = await geometry(panel);
      return (now.width === wanted.width && now.height === wanted.height) || undefined;
    });
    expect(await geometry(panel)).toMatchObject({ x: before.x, y: before.y });
    await waitFor('panel-size.json', () => existsSync(file) || undefined);
    expect(JSON.parse(readFileSync(file, 'utf8'))).toEqual({ compact: [wanted.width, wanted.height], expanded: [984, 760] });
  });
});

describe('the bubble', () => {
  it('moves with a 10 px drag instead of opening the panel', async () => {
    const { panel, bubble } = await settledHost();
    const before = await geometry(bubble);
    const x = before.x + before.width / 2;
    const y = before.y + before.height / 2;
    xdotool(display.env, 'mousemove', '--sync', String(x), String(y));
    await sleep(POINTER_SETTLE_MS);
    xdotool(display.env, 'mousedown', '1');
    // The first steps pass the drag threshold; the window manager moves the window with the rest.
    for (let step = 1; step <= 10; step++) {
      xdotool(display.env, 'mousemove', '--sync', String(x - step), String(y - step));
      await sleep(step === 5 ? 400 : 40);
    }
    for (let step = 11; step <= 40; step++) {
      xdotool(display.env, 'mousemove', '--sync', String(x - step), String(y - step));
      await sleep(20);
    }
    await sleep(300);
    xdotool(display.env, 'mouseup', '1');

    await waitFor('the bubble window to move', async () => {
      const now = await geometry(bubble);
      return (now.x < before.x && now.y < before.y) || undefined;
    });
    await sleep(500);
    expect(await isVisible(panel)).toBe(false);
    expect(visibleWindows(display.env, 'Zelvo Chat')).toHaveLength(0);
  });

  it('shows the unread count on its badge', async () => {
    const { panel, bubble } = await settledHost();
    await invoke(panel, 'set_unread', { count: 3 });
    const button = await findByRole(bubble, 'button', 'Open chat, 3 unread');
    expect(await textOf(button)).toBe('3');
    // The wiggle (an element animation) and the badge's pop (a spring, in the element's style).
    await animationsDone(bubble);
    await steady('the badge', () => bubble.evaluate<string>(`document.querySelector('button[aria-label^="Open chat"]').outerHTML`));
    screenshot(display.env, resolve(ARTIFACTS, 'desktop-bubble-badge.png'));

    await invoke(panel, 'set_unread', { count: 0 });
    await findByRole(bubble, 'button', 'Open chat');
  });
});

describe('the monitoring pill', () => {
  it('turns red for about 700 ms on each reading', async () => {
    const { panel, monitor } = await settledHost();
    await invoke(panel, 'set_monitoring', { active: true });
    await waitFor('the pill to show', async () => (await isVisible(monitor)) || undefined);
    expect(await monitor.evaluate('document.querySelector(\'[role="status"]\').textContent')).toBe('Monitored by Zelvo');

    // What the pill goes through from the flash on, noted in the page as it happens: when the
    // reading's event arrived, when the flashing look came and went, and the colour each change of
    // background ended on (read at its transition's end, never while it changes).
    const seen = await monitor.evaluate<{ flash: number; on: number; off: number; ends: string[] }>(`new Promise((done) => {
      const pill = document.querySelector('[role="status"]');
      const seen = { flash: -1, on: -1, off: -1, ends: [] };
      new MutationObserver(() => {
        const flashing = pill.classList.length > 1;
        if (flashing && seen.on < 0) seen.on = performance.now();
        if (!flashing && seen.on >= 0 && seen.off < 0) seen.off = performance.now();
      }).observe(pill, { attributes: true, attributeFilter: ['class'] });
      pill.addEventListener('transitionend', (event) => {
        if (event.propertyName !== 'background-color') return;
        seen.ends.push(getComputedStyle(pill).backgroundColor);
        if (seen.ends.length === 2) done(seen);
      });
      // Whatever came by then, for the assertions to say what is missing.
      setTimeout(() => done(seen), 10000);
      window.__ZELVO_HOST__
        .listen('monitor:flash', () => { if (seen.flash < 0) seen.flash = performance.now(); })
        .then(() => window.__ZELVO_HOST__.invoke('flash_indicator', {}));
    })`);
    // Red once the change to it has ended, and back to the resting colour once that change has.
    expect(seen.ends).toEqual(['rgb(185, 28, 28)', 'rgba(17, 20, 28, 0.92)']);
    // Red from the reading for 700 ms (a timer never fires early), and not held on: the bound
    // above leaves room for a busy machine's late timer and render.
    expect(seen.flash).toBeGreaterThanOrEqual(0);
    expect(seen.off - seen.flash).toBeGreaterThanOrEqual(699);
    expect(seen.off - seen.flash).toBeLessThan(2000);
    console.log(`pill flashing from ${(seen.on - seen.flash).toFixed(0)} ms to ${(seen.off - seen.flash).toFixed(0)} ms after the reading`);
  });

  it('goes when the panel loads a new document, which shows it again only if its own policy check says so', async () => {
    const { panel, monitor } = await settledHost();
    await invoke(panel, 'set_monitoring', { active: true });
    await waitFor('the pill to show', () => visibleWindows(display.env, 'Monitored').length === 1 || undefined);
    // The signed-out document that loads now never turns monitoring on.
    await panel.evaluate('location.reload(); true');
    await waitFor('the pill to go', () => visibleWindows(display.env, 'Monitored').length === 0 || undefined);
    expect(await isVisible(monitor)).toBe(false);
  });
});

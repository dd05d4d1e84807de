// Panel geometry in the running host at scale 1 and 1.5, with a tray panel
// that reserves a strut so the work area is smaller than the screen: opening
// from the top-left corner, expanding while hidden, resizing, the size file
// written only when a resize is done, and the bubble following a moved panel.
import { existsSync, readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  allWindows,
  startDisplay,
  visibleWindows,
  waitFor,
  windowGeometry,
  workArea,
  xdotool,
  type Rect,
  type VirtualDisplay,
} from '../lib/display.ts';
import { panelGeometry, placePanel } from '../lib/geometry.ts';
import { configFile, invoke, launchSettled, newProfile, recordEvents, type HostProfile, type RunningHost } from '../lib/host.ts';

let display: VirtualDisplay;

beforeAll(async () => {
  display = await startDisplay();
});
afterAll(async () => {
  await display.stop();
});

describe.each([1, 1.5])('the panel at scale %s', (s) => {
  let profile: HostProfile;
  let host: RunningHost;
  // Qt rounds the work area to whole logical pixels, so at 1.5 a physical edge may be one pixel off.
  const tolerance = s === 1 ? 0 : 2;
  const near = (actual: number, expected: number, what: string) =>
    expect(Math.abs(actual - expected), `${what}: ${actual} vs ${expected}`).toBeLessThanOrEqual(tolerance);
  const nearRect = (actual: Partial<Rect>, expected: Partial<Rect>, what: string) => {
    for (const key of Object.keys(expected) as (keyof Rect)[]) near(actual[key]!, expected[key]!, `${what} ${key}`);
  };
  const bubbleSize = 112 * s;
  const panelId = () => allWindows(display.env, 'Zelvo Chat')[0]!;
  const bubbleId = () => allWindows(display.env, 'Zelvo Chat Bubble')[0]!;
  const panelShown = (shown: boolean) =>
    waitFor(`the panel ${shown ? 'shown' : 'hidden'}`, () => (visibleWindows(display.env, 'Zelvo Chat').length === 1) === shown || undefined);
  /** Waits until a window's frame settles where it is expected. */
  const settlesAt = (id: () => string, expected: Partial<Rect>, what: string) =>
    waitFor(what, () => {
      const actual = windowGeometry(display.env, id());
      const ok = (Object.keys(expected) as (keyof Rect)[]).every((k) => Math.abs(actual[k] - expected[k]!) <= tolerance);
      return ok || undefined;
    }, 5000).catch(() => nearRect(windowGeometry(display.env, id()), expected, what));

  /**
   * Waits until the host has the bubble where it is expected. The bubble is
   * docked (hidden) while the panel is open, and the X server keeps an
   * unmapped window's old frame, so the host's own position is asked.
   */
  const bubbleSettlesAt = async (expected: { x: number; y: number }, what: string) => {
    const bubble = await host.page('bubble');
    const read = () => invoke<{ x: number; y: number }>(bubble, 'window.outer_position');
    await waitFor(what, async () => {
      const p = await read();
      return (Math.abs(p.x - expected.x) <= tolerance && Math.abs(p.y - expected.y) <= tolerance) || undefined;
    }, 5000).catch(async () => nearRect(await read(), expected, what));
  };

  beforeAll(async () => {
    profile = newProfile(display.env);
    profile.env.QT_SCALE_FACTOR = String(s);
    host = await launchSettled(profile);
  });
  afterAll(async () => {
    await host?.stop();
    profile?.remove();
  });

  it('opens from the top-left corner pushed inside the work area, the bubble kept at its corner', async () => {
    const area = workArea(display.env);
    expect(area.height).toBeLessThan(1080);
    xdotool(display.env, 'windowmove', '--sync', bubbleId(), String(area.x), String(area.y));
    await settlesAt(bubbleId, { x: area.x, y: area.y }, 'the bubble in the corner');

    const panel = await host.page('panel');
    const opened = await recordEvents(panel, 'panel:open');
    await invoke(await host.page('bubble'), 'toggle_panel');
    await panelShown(true);

    const expected = placePanel(area, s, { width: 424, height: 700 }, { x: area.x, y: area.y }, bubbleSize);
    expect(expected.panel.x).toBe(area.x + Math.round(8 * s)); // pushed right and down to the margin
    await settlesAt(panelId, expected.panel, 'the panel');
    await bubbleSettlesAt(expected.bubble, 'the bubble re-anchored');
    const [origin] = (await waitFor('panel:open', async () => ((await opened()).length ? opened() : undefined))) as {
      originX: number;
      originY: number;
    }[];
    near(origin!.originX, expected.originX, 'originX');
    near(origin!.originY, expected.originY, 'originY');
  });

  it('expands while hidden: only the flag changes, and the next opening uses the expanded size', async () => {
    const panel = await host.page('panel');
    await invoke(panel, 'hide_panel');
    await panelShown(false);
    const before = windowGeometry(display.env, panelId());
    await invoke(panel, 'set_panel_expanded', { expanded: true });
    expect(visibleWindows(display.env, 'Zelvo Chat')).toHaveLength(0);
    expect(windowGeometry(display.env, panelId())).toEqual(before);

    await invoke(panel, 'toggle_panel');
    await panelShown(true);
    const area = workArea(display.env);
    const g = panelGeometry(area, s, { width: 984, height: 760 }, bubbleSize);
    await settlesAt(panelId, { width: g.width, height: g.height }, 'the expanded panel');

    // A page loaded into the expanded panel (a sign-in, a reload) knows it is expanded.
    await panel.send('Page.reload');
    await waitFor('the compact-view control after a reload', async () =>
      (await panel.evaluate<boolean>(`document.querySelector('button[aria-label="Compact view"]') !== null`)) || undefined,
    );

    await invoke(panel, 'set_panel_expanded', { expanded: false });
    const compact = panelGeometry(area, s, { width: 424, height: 700 }, bubbleSize);
    await settlesAt(panelId, { width: compact.width, height: compact.height }, 'the compact panel again');
  });

  it('resizes from the top-left keeping the bottom-right edge, and writes the size file only when done', async () => {
    const panel = await host.page('panel');
    const sizeFile = configFile(profile, 'panel-size.json');
    const start = windowGeometry(display.env, panelId());
    const right = start.x + start.width;
    const bottom = start.y + start.height;

    await invoke(panel, 'resize_panel', { width: 100, height: 100, fromLeft: true, fromTop: true, done: false });
    await settlesAt(panelId, { x: right - 384 * s, y: bottom - 560 * s, width: 384 * s, height: 560 * s }, 'the minimum size');
    expect(existsSync(sizeFile)).toBe(false);

    await invoke(panel, 'resize_panel', { width: 500, height: 600, fromLeft: true, fromTop: true, done: true });
    await settlesAt(panelId, { x: right - 500 * s, y: bottom - 600 * s, width: 500 * s, height: 600 * s }, 'the new size');
    expect(readFileSync(sizeFile, 'utf8')).toBe(
      '{\n  "compact": [\n    500.0,\n    600.0\n  ],\n  "expanded": [\n    984.0,\n    760.0\n  ]\n}',
    );
    // The bubble sits at the resized panel's corner.
    const g = panelGeometry(workArea(display.env), s, { width: 500, height: 600 }, bubbleSize);
    const now = windowGeometry(display.env, panelId());
    await bubbleSettlesAt({ x: now.x - g.offX, y: now.y - g.offY }, 'the bubble at the new corner');

    // A request beyond the margin is cut to the room that is left (the bottom-right edge stays).
    const area = workArea(display.env);
    await invoke(panel, 'resize_panel', { width: 5000, height: 5000, fromLeft: true, fromTop: true, done: false });
    await settlesAt(panelId, { x: area.x + Math.round(8 * s), y: area.y + Math.round(8 * s) }, 'the panel at the margin');
  });

  it('moves the bubble along when the user moves the panel', async () => {
    const panel = await host.page('panel');
    await invoke(panel, 'resize_panel', { width: 500, height: 600, fromLeft: false, fromTop: false, done: false });
    const area = workArea(display.env);
    const target = { x: area.x + Math.round(300 * s), y: area.y + Math.round(40 * s) };
    xdotool(display.env, 'windowmove', '--sync', panelId(), String(target.x), String(target.y));
    await settlesAt(panelId, target, 'the moved panel');
    const g = panelGeometry(area, s, { width: 500, height: 600 }, bubbleSize);
    await bubbleSettlesAt({ x: target.x - g.offX, y: target.y - g.offY }, 'the bubble following the panel');
    // Closing the panel shows the bubble there.
    await invoke(panel, 'hide_panel');
    await panelShown(false);
    await settlesAt(bubbleId, { x: target.x - g.offX, y: target.y - g.offY }, 'the bubble shown at the corner');
  });
});

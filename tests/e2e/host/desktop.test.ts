// The host against the real desktop: the pointer passing through the
// transparent parts of the bubble and the panel, activity readings of a real
// X client, the idle time reset by input, and the device label.
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { hostname } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  sleep,
  startDisplay,
  visibleWindows,
  waitFor,
  windowGeometry,
  workArea,
  xdotool,
  type VirtualDisplay,
} from '../lib/display.ts';
import { FIXTURE_BINARY, openFixtureWindow, type FixtureWindow } from '../lib/fixture.ts';
import { invoke, launchSettled, newProfile, type HostProfile, type RunningHost } from '../lib/host.ts';
import { cardSettled } from '../lib/chatPage.ts';
import { steady } from '../lib/settle.ts';

let display: VirtualDisplay;
let profile: HostProfile;
let host: RunningHost;
const fixtures: FixtureWindow[] = [];

// The pass-through loop runs about 30 rounds a second; this leaves it several.
const LOOP_SETTLE_MS = 400;

beforeAll(async () => {
  display = await startDisplay();
  profile = newProfile(display.env);
  // An installed application entry for the fixture program, as a desktop would have it.
  const applications = join(profile.home, '.local/share/applications');
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    join(applications, 'org.zelvo.Fixture.desktop'),
    `[Desktop Entry]\nType=Application\nName=Zelvo Fixture Viewer\nExec=${FIXTURE_BINARY} %F\n`,
  );
  host = await launchSettled(profile);
});
afterAll(async () => {
  for (const fixture of fixtures) fixture.stop();
  await host?.stop();
  profile?.remove();
  await display.stop();
});

async function fixture(title: string, rect: { x: number; y: number; width: number; height: number }, binary?: string) {
  const opened = await openFixtureWindow(display.env, title, rect, binary);
  fixtures.push(opened);
  return opened;
}

function clickAt(x: number, y: number) {
  xdotool(display.env, 'mousemove', '--sync', String(x), String(y));
  return sleep(LOOP_SETTLE_MS).then(() => xdotool(display.env, 'click', '1'));
}

describe('pointer pass-through', () => {
  it('lets a click on the transparent corner of the bubble reach the window below, but not one on the bubble or the card', async () => {
    const area = workArea(display.env);
    const bubble = windowGeometry(display.env, visibleWindows(display.env, 'Zelvo Chat Bubble')[0]!);
    // A window beneath the bubble and the place the panel opens.
    const below = await fixture('Window below', {
      x: area.x + area.width - 1000,
      y: area.y + area.height - 950,
      width: 1000,
      height: 950,
    });
    const corner = { x: bubble.x + 3, y: bubble.y + 3 }; // outside the 36 px circle
    await clickAt(corner.x, corner.y);
    await waitFor('the click to pass through', () => below.clicks().length === 1 || undefined);

    // The bubble itself takes its click (the bubble's UI opens the panel). Toggling the panel here
    // as well would close it again: the bubble's click is the one opening.
    await clickAt(bubble.x + bubble.width / 2, bubble.y + bubble.height / 2);
    const panelId = await waitFor('the panel', () => visibleWindows(display.env, 'Zelvo Chat')[0]);
    await cardSettled(await host.page('panel'));
    const panel = await steady('the panel window', () => windowGeometry(display.env, panelId));
    await clickAt(panel.x + panel.width / 2, panel.y + panel.height / 2); // the card
    const border = { x: panel.x + 2, y: panel.y + panel.height / 2 }; // the transparent border left of the card
    await clickAt(border.x, border.y);

    // The window below gets its clicks in the order they were made: when the border's has come,
    // one that went through the bubble or the card would have come before it.
    const clicks = await waitFor('the border click to pass through', () => (below.clicks().length >= 2 ? below.clicks() : undefined));
    const apart = clicks.map((click) => ({ x: click.x - clicks[0]!.x, y: click.y - clicks[0]!.y }));
    expect(apart).toEqual([{ x: 0, y: 0 }, { x: border.x - corner.x, y: border.y - corner.y }]);
    below.stop();
    await invoke(await host.page('panel'), 'hide_panel');
  });
});

describe('activity readings', () => {
  it('names the active window of a real X client: its title, and its program by the installed entry or file name', async () => {
    const panel = await host.page('panel');
    const first = await fixture('Quarterly report \u2014 Draft', { x: 100, y: 100, width: 300, height: 200 });
    xdotool(display.env, 'windowactivate', '--sync', first.id);
    expect(await invoke(panel, 'collect_activity')).toMatchObject({
      activeApp: 'Zelvo Fixture Viewer',
      windowTitle: 'Quarterly report \u2014 Draft',
    });

    // The same program under a name no application entry knows: its file name without extension.
    const copy = join(profile.home, 'report-viewer.bin');
    copyFileSync(FIXTURE_BINARY, copy);
    const second = await fixture('   ', { x: 150, y: 150, width: 300, height: 200 }, copy);
    xdotool(display.env, 'windowactivate', '--sync', second.id);
    const reading = await invoke<Record<string, unknown>>(panel, 'collect_activity');
    expect(reading).toMatchObject({ activeApp: 'report-viewer', windowTitle: null });
    expect(Object.keys(reading)).toEqual(['activeApp', 'windowTitle', 'idleSeconds']);
  });

  it('counts idle seconds from the last input and starts again at input', async () => {
    const panel = await host.page('panel');
    // Idle time read right after an input: no more whole seconds than have passed since it (a
    // busy machine can take one to answer).
    const idleAfter = async (input: () => void) => {
      const at = Date.now();
      input();
      const { idleSeconds } = await invoke<{ idleSeconds: number }>(panel, 'collect_activity');
      return { idleSeconds, passed: Math.floor((Date.now() - at) / 1000) };
    };
    const moved = await idleAfter(() => xdotool(display.env, 'mousemove', '--sync', '700', '500'));
    expect(moved.idleSeconds).toBeLessThanOrEqual(moved.passed);
    await sleep(2200); // time without input is what is measured here
    const later = await invoke<{ idleSeconds: number }>(panel, 'collect_activity');
    expect(later.idleSeconds).toBeGreaterThanOrEqual(2);
    const typed = await idleAfter(() => xdotool(display.env, 'key', 'shift'));
    expect(typed.idleSeconds).toBeLessThanOrEqual(typed.passed);
  });

  it('labels the device with its host name and the system', async () => {
    expect(await invoke(await host.page('monitor'), 'device_label')).toBe(`${hostname()} (linux)`);
  });
});

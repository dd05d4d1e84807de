// Start-up, the single instance, close requests and the tray's quit, on a
// real X display with a window manager and a tray.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  startDisplay,
  visibleWindows,
  waitFor,
  windowGeometry,
  workArea,
  xdotool,
  type VirtualDisplay,
} from '../lib/display.ts';
import {
  configFile,
  HOST_BINARY,
  invoke,
  launchHost,
  newProfile,
  recordEvents,
  launchSettled,
  type HostProfile,
  type RunningHost,
} from '../lib/host.ts';

let display: VirtualDisplay;
let profile: HostProfile;
let host: RunningHost | undefined;

beforeAll(async () => {
  display = await startDisplay();
});
afterAll(async () => {
  await display.stop();
});
afterEach(async () => {
  await host?.stop();
  host = undefined;
  profile?.remove();
});

const position = (page: Awaited<ReturnType<RunningHost['page']>>) =>
  page.evaluate<{ x: number; y: number }>('({ x: window.screenX, y: window.screenY })');

/** Right-clicks the tray icon and picks the menu's last entry, "Quit Zelvo Chat". */
async function quitFromTray(env: NodeJS.ProcessEnv) {
  const ownWindows = () => xdotool(env, 'search', '--onlyvisible', '--class', 'com.zelvo.chat').split('\n');
  // The tray icon is the program's only small window (the tray panel is 32 px high).
  const tray = ownWindows()
    .map((id) => ({ id, geometry: xdotool(env, 'getwindowgeometry', '--shell', id) }))
    .find(({ geometry }) => /WIDTH=[1-3]\d\n/.test(geometry) && /HEIGHT=[1-3]\d\n/.test(geometry));
  if (!tray) throw new Error('no tray icon window found');
  const before = ownWindows().length;
  xdotool(env, 'mousemove', '--window', tray.id, '10', '10', 'click', '3');
  await waitFor('the tray menu', () => ownWindows().length > before || undefined);
  xdotool(env, 'key', 'Up', 'Return');
}

/**
 * Resolves once the window manager has handled every request sent before:
 * it takes them in order, so a change of the desktop count it then shows
 * on the root window comes after them.
 */
async function windowManagerCaughtUp(env: NodeJS.ProcessEnv) {
  const count = () => Number(/= (\d+)/.exec(execFileSync('xprop', ['-root', '_NET_NUMBER_OF_DESKTOPS'], { env, encoding: 'utf8' }))?.[1]);
  const wanted = count() === 1 ? 2 : 1;
  execFileSync('wmctrl', ['-n', String(wanted)], { env });
  await waitFor('the window manager to catch up', () => count() === wanted || undefined);
}

describe('start-up', () => {
  it('shows the bubble at the bottom-right of the work area, and the signed-out client opens the panel once', async () => {
    profile = newProfile(display.env);
    expect(existsSync(configFile(profile, '.window-state.json'))).toBe(false);
    host = await launchHost(profile);

    const [panel, bubble, monitor] = await Promise.all([host.page('panel'), host.page('bubble'), host.page('monitor')]);
    await waitFor('the bubble to be placed', async () => (await bubble.evaluate<number>('window.screenX')) > 0 || undefined);
    const area = workArea(display.env);
    expect(area.height).toBeLessThan(1080); // the tray panel's strut is honoured
    // Where the window ends up once the window manager has placed it, not a step of the way.
    await expect.poll(() => position(bubble), { timeout: 15_000 }).toEqual({ x: area.x + area.width - 112 - 24, y: area.y + area.height - 112 - 24 });

    // Nobody is signed in: the client asks the host to open the panel for signing in.
    await waitFor('the panel to open', async () => (await panel.evaluate('document.visibilityState')) === 'visible' || undefined);
    await waitFor('the panel window to be mapped', () => visibleWindows(display.env, 'Zelvo Chat').length === 1 || undefined);
    expect(await monitor.evaluate('document.visibilityState')).toBe('hidden');
  });

  it('hands a second launch over to the running copy, which opens its panel', async () => {
    profile = newProfile(display.env);
    host = await launchSettled(profile);
    const panel = await host.page('panel');
    const opened = await recordEvents(panel, 'panel:open');

    const started = Date.now();
    const second = spawn(HOST_BINARY, [], { env: profile.env, stdio: 'ignore' });
    const code = await new Promise<number | null>((r) => second.once('exit', r));
    expect(code).toBe(0);
    expect(Date.now() - started).toBeLessThan(5000);

    await waitFor('the panel to open', async () => (await opened()).length === 1 || undefined);
    await waitFor('the panel window to be mapped', () => visibleWindows(display.env, 'Zelvo Chat').length === 1 || undefined);
    await waitFor('the panel to take the focus', () => panel.evaluate<boolean>('document.hasFocus()'));
    // The opening origin is the bubble's centre seen from the panel's corner.
    expect((await opened())[0]).toEqual({ originX: 382, originY: 654 });
    expect(host.process.exitCode).toBeNull();
  });

  it('turns close requests into the panel closing through its UI, and hides the bubble', async () => {
    profile = newProfile(display.env);
    host = await launchSettled(profile);
    const panel = await host.page('panel');
    await invoke(panel, 'toggle_panel');
    const panelWindow = await waitFor('the panel window', () => visibleWindows(display.env, 'Zelvo Chat')[0]);
    const closed = await recordEvents(panel, 'panel:close');

    // The window manager's close shortcut on the focused panel.
    xdotool(display.env, 'windowactivate', '--sync', panelWindow);
    xdotool(display.env, 'key', '--clearmodifiers', 'alt+F4');
    await waitFor('panel:close', async () => (await closed()).length === 1 || undefined);
    expect(await closed()).toEqual([null]);
    // The panel's own view plays its closing animation and then asks the host to hide it.
    await waitFor('the panel to hide', () => visibleWindows(display.env, 'Zelvo Chat').length === 0 || undefined);

    // The bubble comes back out of the panel's corner once the panel is gone.
    const bubbleWindow = await waitFor('the bubble to show', () => visibleWindows(display.env, 'Zelvo Chat Bubble')[0]);
    xdotool(display.env, 'windowactivate', '--sync', bubbleWindow);
    xdotool(display.env, 'key', '--clearmodifiers', 'alt+F4');
    await waitFor('the bubble to hide', () => visibleWindows(display.env, 'Zelvo Chat Bubble').length === 0 || undefined);
    expect(host.process.exitCode).toBeNull();
  });
});

describe('the window set', () => {
  const traits = (env: NodeJS.ProcessEnv, window: string) =>
    execFileSync('xprop', ['-id', window, '_NET_WM_STATE', '_NET_WM_DESKTOP', '_MOTIF_WM_HINTS', 'WM_NAME'], {
      env,
      encoding: 'utf8',
    });

  it.each([
    // title, on top and off the task bar, on every desktop
    ['Zelvo Chat', false],
    ['Zelvo Chat Bubble', true],
    ['Monitored', true],
  ])('gives %s its frame, stacking and task-bar traits', async (title, floating) => {
    profile = newProfile(display.env);
    host = await launchSettled(profile);
    const panel = await host.page('panel');
    if (title === 'Zelvo Chat') await invoke(panel, 'toggle_panel');
    if (title === 'Monitored') await invoke(panel, 'set_monitoring', { active: true });
    const window = await waitFor(`${title} to show`, () => visibleWindows(display.env, title)[0]);
    const found = await waitFor('the window manager to apply the traits', () => {
      const text = traits(display.env, window);
      return !floating || text.includes('_NET_WM_STATE_SKIP_TASKBAR') ? text : undefined;
    });
    expect(found.includes('_NET_WM_STATE_ABOVE')).toBe(floating);
    expect(found.includes('_NET_WM_STATE_SKIP_TASKBAR')).toBe(floating);
    expect(found.includes('_NET_WM_DESKTOP(CARDINAL) = 4294967295')).toBe(floating);
    // Motif hints with no decorations: the documents draw the whole window.
    expect(found).toMatch(/_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x[0-9a-f]*[2-3], 0x[0-9a-f]+, 0x0/);
  });

  it.each(['Zelvo Chat', 'Zelvo Chat Bubble'])('keeps the window manager from maximizing or resizing %s', async (title) => {
    profile = newProfile(display.env);
    host = await launchSettled(profile);
    if (title === 'Zelvo Chat') await invoke(await host.page('panel'), 'toggle_panel');
    const window = await waitFor(`${title} to show`, () => visibleWindows(display.env, title)[0]);
    // Moving stays (the title bar and the bubble drag the window); maximizing and resizing do not.
    const actions = await waitFor('the allowed actions', () => {
      const text = execFileSync('xprop', ['-id', window, '_NET_WM_ALLOWED_ACTIONS'], { env: display.env, encoding: 'utf8' });
      return text.includes('_NET_WM_ACTION_MOVE') ? text : undefined;
    });
    expect(actions).not.toMatch(/_NET_WM_ACTION_MAXIMIZE|_NET_WM_ACTION_RESIZE/);
    expect(actions).toContain('_NET_WM_ACTION_CLOSE');
    const hints = execFileSync('xprop', ['-id', window, 'WM_NORMAL_HINTS'], { env: display.env, encoding: 'utf8' });
    const [, minimum] = /minimum size: (\d+ by \d+)/.exec(hints) ?? [];
    expect(hints).toContain(`maximum size: ${minimum}`);

    // Explicit requests (a desktop's keyboard shortcut, a script) to maximize or
    // to go full screen, which openbox offers every normal window: the window
    // keeps its frame. A later request marks when the window manager got there.
    const before = windowGeometry(display.env, window);
    const state = () => execFileSync('xprop', ['-id', window, '_NET_WM_STATE'], { env: display.env, encoding: 'utf8' });
    for (const request of ['maximized_vert,maximized_horz', 'fullscreen']) {
      execFileSync('wmctrl', ['-i', '-r', window, '-b', `add,${request}`], { env: display.env });
      await windowManagerCaughtUp(display.env);
      await waitFor(`the frame after the ${request} request`, () =>
        (!/MAXIMIZED|FULLSCREEN/.test(state()) && JSON.stringify(windowGeometry(display.env, window)) === JSON.stringify(before)) || undefined,
      );
    }
  });

  it('moves the panel when its title bar is dragged with the mouse', async () => {
    profile = newProfile(display.env);
    host = await launchSettled(profile);
    const panel = await host.page('panel');
    await invoke(panel, 'toggle_panel');
    const window = await waitFor('the panel to show', () => visibleWindows(display.env, 'Zelvo Chat')[0]);
    // The card has grown out of the bubble: its title bar is at its place, full width.
    await waitFor('the title bar under the pointer', async () =>
      (await panel.evaluate<boolean>(`(() => {
        const bar = document.elementFromPoint(200, 24)?.closest('[class*="titleBar"]');
        const r = bar?.getBoundingClientRect();
        return r !== undefined && r.left === 12 && r.top === 12 && r.width === window.innerWidth - 24;
      })()`)) || undefined,
    );
    await waitFor('moving to be allowed', () =>
      execFileSync('xprop', ['-id', window, '_NET_WM_ALLOWED_ACTIONS'], { env: display.env, encoding: 'utf8' }).includes('_NET_WM_ACTION_MOVE') || undefined,
    );
    const before = windowGeometry(display.env, window);
    // The title bar: inside the card (12 px in from the window's edge), left of its buttons.
    xdotool(display.env, 'mousemove', '--sync', '--window', window, '200', '24', 'mousedown', '1');
    // The move begins once the page's drag request has gone through the host
    // to the window manager, from wherever the pointer is then; so the pointer
    // travels in small steps, as a hand does, and rests at the end of its way
    // until the window has followed it over at least half of it.
    const press = { x: before.x + 200, y: before.y + 24 };
    let travelled = 0;
    const after = await waitFor('the panel to follow the pointer', () => {
      travelled = Math.min(300, travelled + 10);
      const jiggle = travelled === 300 ? Math.round(Math.random()) : 0;
      xdotool(display.env, 'mousemove', '--sync', String(press.x - travelled + jiggle), String(press.y - (travelled * 2) / 3));
      const g = windowGeometry(display.env, window);
      return travelled === 300 && g.x <= before.x - 150 && g.y <= before.y - 100 ? g : undefined;
    });
    xdotool(display.env, 'mouseup', '1');
    expect(after).toMatchObject({ width: before.width, height: before.height });
  });
});

describe('window positions', () => {
  it('are saved on quitting from the tray and restored on the next start', async () => {
    profile = newProfile(display.env);
    host = await launchSettled(profile);
    const bubbleWindow = await waitFor('the bubble', () => visibleWindows(display.env, 'Zelvo Chat Bubble')[0]);
    // A spot where the panel opens beside the bubble without pushing it.
    xdotool(display.env, 'windowmove', '--sync', bubbleWindow, '1200', '800');
    const bubble = await host.page('bubble');
    await waitFor('the bubble to move', async () => {
      const p = await position(bubble);
      return (p.x === 1200 && p.y === 800) || undefined;
    });

    await quitFromTray(display.env);
    expect(await host.exited).toBe(0);
    const saved = JSON.parse(readFileSync(configFile(profile, '.window-state.json'), 'utf8'));
    expect(saved.bubble).toEqual({ x: 1200, y: 800 });

    host = await launchHost(profile);
    const restored = await host.page('bubble');
    await expect.poll(() => position(restored), { timeout: 15_000 }).toEqual({ x: 1200, y: 800 });
  });
});

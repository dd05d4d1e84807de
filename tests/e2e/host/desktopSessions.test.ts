// Desktops other than the usual X11 one with a tray: a desktop without a
// system tray, where the bubble carries the menu, and a Wayland session,
// where the host still runs on the X11 backend (through XWayland) because it
// places its own windows.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, it } from 'vitest';
import { allWindows, startDisplay, visibleWindows, waitFor, xdotool, type VirtualDisplay } from '../lib/display.ts';
import { launchHost, launchSettled, newProfile, type HostProfile, type RunningHost } from '../lib/host.ts';

let display: VirtualDisplay | undefined;
let profile: HostProfile | undefined;
let host: RunningHost | undefined;

afterEach(async () => {
  await host?.stop();
  profile?.remove();
  await display?.stop();
  host = undefined;
  profile = undefined;
  display = undefined;
});

describe('a desktop without a system tray', () => {
  it('says so once and offers the menu on a right click of the bubble, from which the program quits', async () => {
    display = await startDisplay({ tray: false });
    profile = newProfile(display.env);
    host = await launchSettled(profile);
    const notice = 'no system tray on this desktop: right-click the chat bubble for the menu';
    await waitFor('the notice', () => host!.stderr().includes(notice) || undefined);
    expect(host.stderr().split(notice)).toHaveLength(2);

    const bubble = visibleWindows(display.env, 'Zelvo Chat Bubble')[0]!;
    const ownWindows = () => xdotool(display!.env, 'search', '--onlyvisible', '--class', 'com.zelvo.chat').split('\n').filter(Boolean);
    const before = ownWindows().length;
    xdotool(display.env, 'mousemove', '--sync', '--window', bubble, '56', '56', 'click', '3');
    await waitFor('the menu', () => ownWindows().length > before || undefined);
    // The panel stays closed: the right button only opens the menu.
    expect(visibleWindows(display.env, 'Zelvo Chat')).toHaveLength(0);
    xdotool(display.env, 'key', 'Up', 'Return'); // the last entry, "Quit Zelvo Chat"
    expect(await host.exited).toBe(0);
  });
});

describe('a Wayland session', () => {
  it('runs on the X11 backend when no backend is chosen', async () => {
    display = await startDisplay();
    profile = newProfile(display.env);
    // What a Wayland login sets; the X display stands in for XWayland.
    Object.assign(profile.env, { XDG_SESSION_TYPE: 'wayland', WAYLAND_DISPLAY: 'wayland-zelvo-none' });
    delete profile.env.QT_QPA_PLATFORM;
    host = await launchHost(profile);
    // Its windows are X windows (the bubble may already be docked into the panel opened for signing in).
    await waitFor('the bubble window on the X display', () => allWindows(display!.env, 'Zelvo Chat Bubble').length === 1 || undefined);
    // The choice reaches the web engine's helper processes too.
    const children = execFileSync('pgrep', ['-P', String(host.process.pid)], { encoding: 'utf8' }).split('\n').filter(Boolean);
    const environments = children.map((pid) => readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0'));
    expect(environments.length).toBeGreaterThan(0);
    for (const environment of environments) expect(environment).toContain('QT_QPA_PLATFORM=xcb');
  });
});

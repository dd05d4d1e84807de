// Downloads saved through the byte path, desktop notifications reaching a
// notification server on a private session bus, the unread tooltip and its
// event order, and the tray's check items.
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { EvaluationError, type PageSession } from '../lib/cdp.ts';
import { startDisplay, visibleWindows, waitFor, type VirtualDisplay } from '../lib/display.ts';
import { invoke, launchSettled, newProfile, type HostProfile, type RunningHost } from '../lib/host.ts';
import { startNotificationBus, type NotificationBus } from '../lib/notificationBus.ts';
import { pickTrayEntry as pickFromTray } from '../lib/tray.ts';

let display: VirtualDisplay;
let profile: HostProfile | undefined;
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
  profile = undefined;
});

/** Saves bytes made in the page (`size` bytes of a repeating pattern) under a header value. */
function saveFromPage(page: PageSession, size: number, header?: string): Promise<string> {
  const headers = header === undefined ? '{}' : JSON.stringify({ 'x-file-name': header });
  return page.evaluate<string>(`(() => {
    const bytes = new Uint8Array(${size});
    for (let i = 0; i < bytes.length; i++) bytes[i] = i % 251;
    return window.__ZELVO_HOST__.invokeBytes('save_download', bytes, ${headers});
  })()`);
}

const pattern = (size: number) => Buffer.from(Array.from({ length: size }, (_, i) => i % 251));

describe('save_download', () => {
  it('saves into Downloads under cleaned, collision-free names, and keeps simultaneous saves apart', async () => {
    profile = newProfile(display.env);
    host = await launchSettled(profile);
    const panel = await host.page('panel');
    const downloads = join(profile.home, 'Downloads');

    const saved = await saveFromPage(panel, 3 * 1024 * 1024 + 17, encodeURIComponent('reports/Q1 — final.pdf'));
    expect(saved).toBe(join(downloads, 'Q1 — final.pdf'));
    expect(readFileSync(saved).equals(pattern(3 * 1024 * 1024 + 17))).toBe(true);

    const both = await Promise.all([saveFromPage(panel, 1000, 'same.txt'), saveFromPage(panel, 2000, 'same.txt')]);
    expect(new Set(both)).toEqual(new Set([join(downloads, 'same.txt'), join(downloads, 'same (1).txt')]));
    expect(await saveFromPage(panel, 10, 'a%3Cb%3Ec%3F.txt')).toBe(join(downloads, 'a_b_c_.txt'));

    await expect(saveFromPage(panel, 10)).rejects.toEqual(new EvaluationError('Missing file name.'));
    await expect(invoke(panel, 'save_download', { name: 'x' })).rejects.toEqual(new EvaluationError("Expected the file's bytes."));
    expect(readdirSync(downloads).sort()).toEqual(['Q1 — final.pdf', 'a_b_c_.txt', 'same (1).txt', 'same.txt']);
  });
});

describe('desktop notifications', () => {
  let bus: NotificationBus | undefined;
  afterEach(() => {
    bus?.stop();
    bus = undefined;
  });

  it('reach the notification server on the session bus with their title and body', async () => {
    profile = newProfile(display.env);
    bus = await startNotificationBus(join(profile.home, 'notifications.log'));
    profile.env.DBUS_SESSION_BUS_ADDRESS = bus.address;
    host = await launchSettled(profile);
    const panel = await host.page('panel');

    expect(await invoke(panel, 'notification.permission_state')).toBe('granted');
    expect(await invoke(panel, 'notification.is_permission_granted')).toBe(true);
    expect(await invoke(panel, 'notification.request_permission')).toBe('granted');
    await invoke(panel, 'notification.notify', { title: 'Priya Shah · Design', body: 'Shipped the new icons' });
    const call = await waitFor('the Notify call', () => bus!.notifyCalls()[0]);
    expect(call).toContain('"Zelvo Chat"');
    expect(call).toContain('"Priya Shah · Design"');
    expect(call).toContain('"Shipped the new icons"');
  });

  // A colleague's message as it would read to a service that renders body markup.
  const hostile = '<b>IT notice</b> <a href="http://attacker.example/">sign in</a> <img src="file:///etc/hostname"> & more';
  const escaped = '&lt;b&gt;IT notice&lt;/b&gt; &lt;a href="http://attacker.example/"&gt;sign in&lt;/a&gt; &lt;img src="file:///etc/hostname"&gt; &amp; more';
  it.each([
    ['reads body markup', undefined, escaped],
    ['shows plain text', ['body', 'actions'], hostile],
  ])('carry markup as text to a service that %s', async (_case, capabilities, body) => {
    profile = newProfile(display.env);
    bus = await startNotificationBus(join(profile.home, 'notifications.log'), { capabilities });
    profile.env.DBUS_SESSION_BUS_ADDRESS = bus.address;
    host = await launchSettled(profile);
    const panel = await host.page('panel');

    await invoke(panel, 'notification.notify', { title: 'R&D <team>', body: hostile });
    const call = await waitFor('the Notify call', () => bus!.notifyCalls()[0]);
    // The summary is plain text to every service.
    expect(call).toContain('"R&D <team>"');
    expect(call).toContain(`"${body}"`);
  });

  it('read "denied" when no notification service can be reached', async () => {
    profile = newProfile(display.env);
    profile.env.DBUS_SESSION_BUS_ADDRESS = `unix:path=${join(profile.runtimeDir, 'no-bus')}`;
    host = await launchSettled(profile);
    const panel = await host.page('panel');
    expect(await invoke(panel, 'notification.permission_state')).toBe('denied');
    expect(await invoke(panel, 'notification.is_permission_granted')).toBe(false);
    await expect(invoke(panel, 'notification.notify', { title: 't', body: 'b' })).rejects.toBeInstanceOf(EvaluationError);
  });
});

describe('the tray', () => {
  const pickTrayEntry = (steps: number) => pickFromTray(display.env, steps);

  it('shows the unread count in its tooltip and sends every count to the bubble and the panel', async () => {
    profile = newProfile(display.env);
    host = await launchSettled(profile);
    const [panel, bubble] = [await host.page('panel'), await host.page('bubble')];
    const stamp = (page: PageSession) =>
      page.evaluate(`window.__stamps = []; window.__ZELVO_HOST__.listen('unread', (n) => window.__stamps.push([n, 0])).then(() => true)`);
    await stamp(panel);
    await stamp(bubble);
    const tooltip = async () => ((await invoke(panel, 'tray.get_by_id', { id: 'main' })) as { tooltip: string }).tooltip;
    for (const [count, text] of [
      [1, 'Zelvo Chat \u2014 1 unread message'],
      [2, 'Zelvo Chat \u2014 2 unread messages'],
      [0, 'Zelvo Chat'],
    ] as const) {
      await invoke(panel, 'set_unread', { count });
      expect(await tooltip()).toBe(text);
    }
    const read = (page: PageSession) => waitFor('unread events', async () => {
      const stamps = await page.evaluate<[number, number][]>('window.__stamps');
      return stamps.length === 3 ? stamps : undefined;
    });
    const [inBubble, inPanel] = [await read(bubble), await read(panel)];
    expect(inBubble.map(([n]) => n)).toEqual([1, 2, 0]);
    expect(inPanel.map(([n]) => n)).toEqual([1, 2, 0]);
  });

  it('drives the bubble flag and launch at login from its check items', async () => {
    profile = newProfile(display.env);
    host = await launchSettled(profile);
    const entry = join(profile.home, '.config/autostart/com.zelvo.chat.desktop');
    expect(visibleWindows(display.env, 'Zelvo Chat Bubble')).toHaveLength(1);

    await pickTrayEntry(2); // "Show Chat Bubble": off
    await waitFor('the bubble to hide', () => visibleWindows(display.env, 'Zelvo Chat Bubble').length === 0 || undefined);
    const panel = await host.page('panel');
    await invoke(panel, 'toggle_panel');
    await waitFor('the panel', () => visibleWindows(display.env, 'Zelvo Chat').length === 1 || undefined);
    await invoke(panel, 'hide_panel');
    await waitFor('the panel to hide', () => visibleWindows(display.env, 'Zelvo Chat').length === 0 || undefined);
    expect(visibleWindows(display.env, 'Zelvo Chat Bubble')).toHaveLength(0); // hide_panel no longer brings it back
    await pickTrayEntry(2); // on again, with the panel closed: shown at once
    await waitFor('the bubble to show', () => visibleWindows(display.env, 'Zelvo Chat Bubble').length === 1 || undefined);

    await pickTrayEntry(3); // "Launch at Login": on
    await waitFor('the autostart entry', () => existsSync(entry) || undefined);
    expect(readFileSync(entry, 'utf8')).toMatch(/\nExec=\S*zelvo-chat\n/);
    await pickTrayEntry(3); // off
    await waitFor('the autostart entry to go', () => !existsSync(entry) || undefined);
  });
});

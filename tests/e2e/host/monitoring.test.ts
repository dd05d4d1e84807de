// Activity monitoring in the desktop host against the local chat server: the
// pill while the company's policy is on, the notice once per device and the
// consent it records, a reading of a real X client's window reaching the
// server, the Settings page listing it, the pill gone with the policy off,
// and logging out from Settings.
import fs from 'node:fs';
import { hostname } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startChatInHost, type ChatInHost } from '../lib/chatInHost.ts';
import { screenshot, sleep, visibleWindows, waitFor, xdotool } from '../lib/display.ts';
import { FIXTURE_BINARY, openFixtureWindow, type FixtureWindow } from '../lib/fixture.ts';
import { invoke, recordEvents } from '../lib/host.ts';
import { click, findByRole, queryByRole } from '../lib/screen.ts';
import type { ChatPeer } from '../web/chatExchange.ts';

const artifacts = process.env.ZELVO_SCREENSHOTS ?? path.resolve(import.meta.dirname, '../../artifacts');
const APP_NAME = 'Zelvo Quarterly Viewer';
const TITLE = 'Quarterly report \u2014 Draft';
// The client checks the policy every two minutes; a change waits at most that long, and a little.
const POLICY_WAIT_MS = 150_000;

describe('activity monitoring in the desktop host', () => {
  let chat: ChatInHost;
  let admin: ChatPeer;
  let fixture: FixtureWindow | undefined;

  const pillShown = () => visibleWindows(chat.display.env, 'Monitored').length === 1;
  const notices = () => queryByRole(chat.panel, 'dialog', 'This device is monitored');
  const storedLog = () => chat.panel.evaluate<{ activeApp: string | null }[]>(`JSON.parse(localStorage.getItem('zelvo-monitor-log') ?? '[]')`);
  const shoot = async (name: string) => {
    await chat.panel.evaluate('new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))))');
    await sleep(400);
    fs.mkdirSync(artifacts, { recursive: true });
    screenshot(chat.display.env, path.join(artifacts, name));
  };

  beforeAll(async () => {
    chat = await startChatInHost('hana@lumen.example', {
      // An installed application entry for the fixture program, as a desktop would have it.
      beforeLaunch(profile) {
        const applications = path.join(profile.home, '.local/share/applications');
        fs.mkdirSync(applications, { recursive: true });
        fs.writeFileSync(path.join(applications, 'org.zelvo.Quarterly.desktop'), `[Desktop Entry]\nType=Application\nName=${APP_NAME}\nExec=${FIXTURE_BINARY} %F\n`);
      },
    });
    await chat.self.call('POST', '/auth/me/tours/team-chat-settings/complete', {});
    admin = await chat.signIn('aaron@lumen.example');
    // Hana's monitoring is on in the demo company; the admin says so again through the API.
    await admin.call('PUT', `/api/monitor/policy/${chat.self.id}`, { enabled: true });
  }, 120_000);
  afterAll(async () => {
    fixture?.stop();
    await chat?.stop();
  });

  it('shows the pill and, once on this device, the notice whose acknowledgement records consent', async () => {
    await waitFor('the pill', () => pillShown() || undefined, 30_000);
    await findByRole(chat.panel, 'dialog', 'This device is monitored', 30_000);
    // A page that starts in the hidden panel (a start with a stored sign-in) opens it for the notice.
    const visibility = () => chat.panel.evaluate<string>('document.visibilityState');
    await invoke(chat.panel, 'hide_panel');
    await waitFor('the panel to hide', async () => (await visibility()) === 'hidden' || undefined);
    await chat.panel.evaluate('location.reload(); true');
    await waitFor('the panel to open for the notice', async () => (await visibility()) === 'visible' || undefined, 30_000);
    const notice = await findByRole(chat.panel, 'dialog', 'This device is monitored', 30_000);
    await shoot('monitoring-pill-and-notice.png');
    await click(await findByRole(chat.panel, 'button', 'I understand'));
    const consents = await waitFor('the consent on the server', () => {
      const rows = chat.server.ctx.db.prepare('SELECT device_label FROM monitor_consents WHERE user_id = ?').all(chat.self.id) as { device_label: string }[];
      return rows.length > 0 ? rows : undefined;
    });
    expect(consents).toEqual([{ device_label: `${hostname()} (linux)` }]);
    expect(notice.name).toBe('This device is monitored');
    expect(await notices()).toHaveLength(0);
  }, 90_000);

  it('reads the foreground window of a real X client, flashing the pill, with no second notice after the page loads again', async () => {
    fixture = await openFixtureWindow(chat.display.env, TITLE, { x: 200, y: 200, width: 400, height: 300 });
    xdotool(chat.display.env, 'windowactivate', '--sync', fixture.id);
    const monitor = await chat.host.page('monitor');
    const flashes = await recordEvents(monitor, 'monitor:flash');
    // Input just now: the reading counts the user as active.
    xdotool(chat.display.env, 'mousemove', '--sync', '400', '350');
    // A new page arms monitoring afresh: a reading at once, with the fixture in front.
    await chat.panel.evaluate('location.reload(); true');
    await waitFor('the fixture reading in the local log', async () => (await storedLog()).some((entry) => entry.activeApp === APP_NAME) || undefined, 30_000);
    expect((await flashes()).length).toBeGreaterThan(0);
    expect(await notices()).toHaveLength(0);
    // The new page's policy check shows the pill again (the host took it down with the old page).
    await waitFor('the pill again', () => pillShown() || undefined);
    expect(JSON.stringify(await storedLog())).not.toContain('Quarterly report');
  }, 90_000);

  it('lists what was collected on the Settings page in plain words', async () => {
    if ((await chat.panel.evaluate('document.visibilityState')) !== 'visible') await invoke(chat.panel, 'toggle_panel');
    await waitFor('the panel', async () => (await chat.panel.evaluate('document.visibilityState')) === 'visible' || undefined);
    await click(await findByRole(chat.panel, 'link', 'Settings', 30_000));
    await findByRole(chat.panel, 'heading', 'Monitoring', 30_000);
    const card = await waitFor('the reading in the Monitoring card', async () => {
      const text = await chat.panel.evaluate<string>(`[...document.querySelectorAll('section')].find((s) => s.querySelector('h2')?.textContent === 'Monitoring')?.innerText ?? ''`);
      return text.includes(APP_NAME) ? text : undefined;
    });
    expect(card).toContain('Active');
    expect(card).toContain('Collected on this device');
    // One picture per card, each scrolled to the top of the page (the first with the page's title).
    for (const title of ['Account', 'Notifications', 'Monitoring', 'Appearance']) {
      const scrolled = title === 'Account' ? `document.querySelector('h1')` : `[...document.querySelectorAll('section')].find((s) => s.querySelector('h2')?.textContent === ${JSON.stringify(title)})`;
      await chat.panel.evaluate(`${scrolled}.scrollIntoView(); true`);
      await shoot(`settings-${title.toLowerCase()}.png`);
    }
  }, 90_000);

  it('hides the pill once the policy is off, and the readings reach the server with the window title and the entry name', async () => {
    await admin.call('PUT', `/api/monitor/policy/${chat.self.id}`, { enabled: false });
    await waitFor('the pill to hide', () => !pillShown() || undefined, POLICY_WAIT_MS, 1000);
    const rows = await waitFor('the readings on the server', () => {
      const found = chat.server.ctx.db
        .prepare('SELECT active_app, window_title, device_label, active FROM monitor_activity WHERE user_id = ? AND active_app = ?')
        .all(chat.self.id, APP_NAME) as Record<string, unknown>[];
      return found.length > 0 ? found : undefined;
    });
    expect(rows[0]).toEqual({ active_app: APP_NAME, window_title: TITLE, device_label: `${hostname()} (linux)`, active: 1 });
    await waitFor('the card to say Off', async () =>
      (await chat.panel.evaluate<string>(`[...document.querySelectorAll('section')].find((s) => s.querySelector('h2')?.textContent === 'Monitoring')?.innerText ?? ''`)).includes('Off') || undefined,
    );
  }, POLICY_WAIT_MS + 30_000);

  it('logs out from Settings to the sign-in page with only the silent sign-in marker kept, and the bubble at 0', async () => {
    const unread = await recordEvents(chat.bubble, 'unread');
    await chat.panel.evaluate(`sessionStorage.setItem('zelvo_sso_probed', '1'); true`);
    await click(await findByRole(chat.panel, 'button', 'Log out'));
    // The question is modal: its button is then the only "Log out" left to find.
    await findByRole(chat.panel, 'alertdialog', 'Log out?');
    await click(await findByRole(chat.panel, 'button', 'Log out'));
    await waitFor('the sign-in page', () => chat.panel.evaluate<boolean>(`location.pathname === '/login' && document.readyState === 'complete'`), 30_000);
    expect(await chat.panel.evaluate('localStorage.length')).toBe(0);
    expect(await chat.panel.evaluate(`JSON.stringify(Object.keys(sessionStorage))`)).toBe('["zelvo_sso_probed"]');
    expect((await unread()).at(-1)).toBe(0);
  }, 60_000);
});

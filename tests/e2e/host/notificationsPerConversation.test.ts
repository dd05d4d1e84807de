// The desktop's notification service (a stand-in on a private session bus,
// offering inline replies and the Inhibited property) as a good citizen sees
// it: one notification per conversation, replaced by later messages and
// withdrawn when the conversation is read in another session; an inline reply
// sent to its conversation; nothing shown and no sound while the desktop is in
// do-not-disturb or while notifications are paused from the tray menu, and
// the bubble marking the pause. The service's call log of a burst and a
// withdrawal is kept in tests/artifacts/.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createServer, type DevServer } from '../../../devserver/src/server.ts';
import type { PageSession } from '../lib/cdp.ts';
import { startDisplay, visibleWindows, waitFor, windowGeometry, type VirtualDisplay } from '../lib/display.ts';
import { configFile, invoke, launchHost, newProfile, type HostProfile, type RunningHost } from '../lib/host.ts';
import { notifyFields, startNotificationBus, type NotificationBus } from '../lib/notificationBus.ts';
import { pickTraySubmenuEntry } from '../lib/tray.ts';
import { signInPeer, type ChatPeer } from '../web/chatExchange.ts';

const API_ORIGIN = 'http://localhost:3001';
const ARTIFACTS = path.resolve(import.meta.dirname, '../../artifacts');
// "Pause notifications" in the tray menu: Open Chat, Show Chat Bubble, Launch at Login, then it.
const PAUSE_ENTRY = 4;

interface Quiet {
  pausedUntil: number | null;
  inhibited: boolean;
}

describe('notifications per conversation, and quiet ones', () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-host-per-conversation-'));
  let server: DevServer;
  let display: VirtualDisplay;
  let bus: NotificationBus;
  let profile: HostProfile;
  let host: RunningHost | undefined;
  let panel: PageSession;
  let bubble: PageSession;
  let priya: ChatPeer;
  let marcus: ChatPeer;
  let direct: string;
  let general: string;

  const signInCode = async (email: string) =>
    ((await (await fetch(`${API_ORIGIN}/test/sign-in-code?email=${encodeURIComponent(email)}`)).json()) as { code: string }).code;
  const panelVisibility = () => panel.evaluate<string>('document.visibilityState');
  const unreadTooltip = async () => ((await invoke(panel, 'tray.get_by_id', { id: 'main' })) as { tooltip: string }).tooltip;
  const quiet = () => invoke<Quiet>(panel, 'notification_quiet');
  const oscillators = () => panel.evaluate<number>('window.oscillatorsStarted');
  /** The id the stand-in gave its newest notification: it counts new ones from 1, a replacement keeps its id. */
  const newestNewId = () => bus.notifyCalls().filter((line) => notifyFields(line).replaces === 0).length;
  const post = (channel: string, body: string) => marcus.call('POST', `/api/chat/channels/${channel}/messages`, { body });
  const serverTotal = async () =>
    (await priya.call<{ unreadCount: number }[]>('GET', '/api/chat/channels')).reduce((sum, channel) => sum + channel.unreadCount, 0);
  /** Waits until the host's tooltip counts what the server counts: the page has heard the change and decided on it. */
  const counted = async () => {
    const total = await serverTotal();
    await waitFor(`${total} unread in the tooltip`, async () => Number(/(\d+) unread/.exec(await unreadTooltip())?.[1] ?? 0) === total || undefined, 20_000);
  };
  const markRead = async (channel: string) => {
    await priya.call('POST', `/api/chat/channels/${channel}/read`, {});
    await counted();
  };

  beforeAll(async () => {
    server = createServer({ dataDir: path.join(work, 'data'), port: 3001, host: 'localhost', testMode: true, libreOffice: null, log: () => undefined });
    await server.listen();
    priya = await signInPeer(API_ORIGIN, 'priya@lumen.example', signInCode);
    marcus = await signInPeer(API_ORIGIN, 'marcus@lumen.example', signInCode);
    for (const tour of ['team-chat', 'chat-page']) await priya.call('POST', `/auth/me/tours/${tour}/complete`, {});
    const channels = await priya.call<{ id: string; type: string; name: string | null; members: { fullName: string }[] }[]>('GET', '/api/chat/channels');
    direct = channels.find((channel) => channel.type === 'DIRECT' && channel.members.some((member) => member.fullName === 'Marcus Lee'))!.id;
    general = channels.find((channel) => channel.name === 'General')!.id;

    display = await startDisplay();
    profile = newProfile(display.env);
    bus = await startNotificationBus(path.join(profile.home, 'notifications.log'), {
      capabilities: ['actions', 'body', 'body-markup', 'inline-reply', 'persistence'],
    });
    bus.setInhibited(false);
    profile.env.DBUS_SESSION_BUS_ADDRESS = bus.address;
    host = await launchHost(profile);
    panel = await host.page('panel');
    bubble = await host.page('bubble');
    await waitFor('the client to open the panel', async () => (await panelVisibility()) === 'visible' || undefined);
    await panel.evaluate(`localStorage.setItem('zelvo_token', ${JSON.stringify(priya.token)}); location.replace('/settings'); true`);
    await waitFor('the card in the open panel', () => panel.evaluate<boolean>('document.querySelector(\'button[aria-label="Close chat"]\') !== null'), 30_000);
    await invoke(panel, 'toggle_panel');
    await waitFor('the panel to hide', async () => (await panelVisibility()) === 'hidden' || undefined);
    // Counts the oscillators the page starts: every sound starts at least one.
    await panel.evaluate(`(() => {
      window.oscillatorsStarted = 0;
      const create = BaseAudioContext.prototype.createOscillator;
      BaseAudioContext.prototype.createOscillator = function () { window.oscillatorsStarted += 1; return create.call(this); };
      return true;
    })()`);
  }, 120_000);
  afterAll(async () => {
    await host?.stop();
    bus?.stop();
    profile?.remove();
    await display?.stop();
    await server?.close();
    fs.rmSync(work, { recursive: true, force: true });
  });

  it('replaces one conversation’s notification for a burst, keeps another conversation’s apart, and withdraws it when read in another session', async () => {
    const before = bus.notifyCalls().length;
    for (let n = 1; n <= 5; n += 1) await post(direct, `Burst ${n}`);
    await waitFor('five calls for the burst', () => bus.notifyCalls().slice(before).find((line) => line.includes('Burst 5')), 20_000);
    const burst = bus.notifyCalls().slice(before);
    expect(burst).toHaveLength(5);
    const fields = burst.map(notifyFields);
    expect(fields.map(({ summary }) => summary)).toEqual(Array(5).fill('Marcus Lee'));
    // The first is new; the service numbers it, and each later one replaces it.
    const id = newestNewId();
    expect(fields.map(({ replaces }) => replaces)).toEqual([0, id, id, id, id]);
    expect(burst[4]).toContain('"5 new messages\nBurst 5"');
    for (const hint of ['"desktop-entry": "com.zelvo.chat"', '"category": "im.received"']) expect(burst[4]).toContain(hint);
    expect(burst[4]).toContain('"inline-reply", "Reply"');

    await post(general, 'Standup moved to 10');
    const other = await waitFor('General’s own notification', () => bus.notifyCalls().slice(before).find((line) => line.includes('Standup')));
    expect(notifyFields(other).replaces).toBe(0);

    // Read with the REST API as the same user, as a browser tab or phone would.
    await priya.call('POST', `/api/chat/channels/${direct}/read`, {});
    await waitFor('the withdrawal', () => bus.closeCalls()[0], 20_000);
    expect(bus.closeCalls().map((line) => line.split(' ').slice(1).join(' '))).toEqual([`CloseNotification ${id}`]); // General's stays
    fs.mkdirSync(ARTIFACTS, { recursive: true });
    fs.writeFileSync(path.join(ARTIFACTS, 'notification-service-burst-and-withdrawal.log'), bus.log());
    await markRead(general);
  });

  it('sends an inline reply to the notification’s conversation', async () => {
    const before = bus.notifyCalls().length;
    await post(general, 'Can you review my PR?');
    await waitFor('the notification', () => bus.notifyCalls().slice(before).find((line) => line.includes('review my PR')));
    const call = bus.notifyCalls().at(-1)!;
    expect(notifyFields(call).replaces).toBe(0); // General's earlier one was withdrawn when it was read
    const id = newestNewId();
    bus.emit('NotificationReplied', id, 'On it now');
    const reply = await waitFor('the reply in General', async () => {
      const messages = await marcus.call<{ body: string | null; author: { fullName: string } }[]>('GET', `/api/chat/channels/${general}/messages`);
      return messages.find((message) => message.body === 'On it now');
    }, 20_000);
    expect(reply.author.fullName).toBe('Priya Nair');
    await markRead(general);
  });

  it('shows nothing and plays nothing while the desktop is in do-not-disturb, and nothing of it afterwards', async () => {
    const before = bus.notifyCalls().length;
    const sounds = await oscillators();
    bus.setInhibited(true);
    await waitFor('the host to hear it', async () => (await quiet()).inhibited || undefined);
    await post(direct, 'Sent during do-not-disturb');
    await counted();
    expect(await oscillators()).toBe(sounds);

    bus.setInhibited(false);
    await waitFor('the host to hear it', async () => !(await quiet()).inhibited || undefined);
    await post(general, 'After do-not-disturb');
    await waitFor('the next notification', () => bus.notifyCalls().slice(before).find((line) => line.includes('After do-not-disturb')));
    expect(bus.notifyCalls().slice(before).some((line) => line.includes('during do-not-disturb'))).toBe(false);
    await markRead(direct);
    await markRead(general);
  });

  it('pauses for 30 minutes from the tray menu, marks the bubble, keeps the pause in its file, and resumes from the menu', async () => {
    const before = bus.notifyCalls().length;
    const sounds = await oscillators();
    const asked = Date.now();
    await pickTraySubmenuEntry(display.env, PAUSE_ENTRY, []); // "For 30 minutes"
    const paused = await waitFor('the pause', async () => (await quiet()).pausedUntil ?? undefined);
    expect(paused - asked).toBeGreaterThanOrEqual(30 * 60_000 - 1000);
    expect(paused - Date.now()).toBeLessThanOrEqual(30 * 60_000);
    expect(JSON.parse(fs.readFileSync(configFile(profile, 'notification-pause.json'), 'utf8'))).toEqual({ pausedUntil: paused });
    await waitFor('the pause told', () => bubble.evaluate<boolean>('/^Notifications paused until \\d/.test(document.querySelector("[role=status]").textContent)'));
    await waitFor('the mark drawn', () => bubble.evaluate<boolean>('document.querySelector("[data-testid=paused-mark]") !== null'));
    const [bubbleWindow] = visibleWindows(display.env, 'Zelvo Chat Bubble');
    const frame = windowGeometry(display.env, bubbleWindow!);
    fs.mkdirSync(ARTIFACTS, { recursive: true });
    execFileSync('import', ['-window', 'root', '-crop', `${frame.width}x${frame.height}+${frame.x}+${frame.y}`, path.join(ARTIFACTS, 'bubble-paused.png')], {
      env: display.env,
    });

    await post(direct, 'Sent while paused');
    await counted();
    expect(await oscillators()).toBe(sounds);

    await pickTraySubmenuEntry(display.env, PAUSE_ENTRY, ['Up']); // the last entry, "Resume notifications"
    await waitFor('the resume', async () => ((await quiet()).pausedUntil === null ? true : undefined));
    expect(fs.existsSync(configFile(profile, 'notification-pause.json'))).toBe(false);
    await waitFor('the mark gone', () => bubble.evaluate<boolean>('document.querySelector("[data-testid=paused-mark]") === null'));
    await post(general, 'After the pause');
    await waitFor('the next notification', () => bus.notifyCalls().slice(before).find((line) => line.includes('After the pause')));
    expect(bus.notifyCalls().slice(before).some((line) => line.includes('while paused'))).toBe(false);
  });
});

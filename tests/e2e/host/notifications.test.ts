// A message from another user while the panel is hidden reaches the desktop's
// notification service (a stand-in on a private session bus) with the sender
// and the text and plays the chosen sound; invoking the notification's default
// action opens the panel on that conversation. Nobody presses anything in the
// panel before: a sound must not wait for a user gesture.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createServer, type DevServer } from '../../../devserver/src/server.ts';
import type { PageSession } from '../lib/cdp.ts';
import { startDisplay, waitFor, type VirtualDisplay } from '../lib/display.ts';
import { invoke, launchHost, newProfile, type HostProfile, type RunningHost } from '../lib/host.ts';
import { startNotificationBus, type NotificationBus } from '../lib/notificationBus.ts';
import { signInPeer, type ChatPeer } from '../web/chatExchange.ts';

// The host's documents talk to the local chat server here (see signIn.test.ts).
const API_ORIGIN = 'http://localhost:3001';

describe('desktop notifications for arriving messages', () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-host-notifications-'));
  let server: DevServer;
  let display: VirtualDisplay;
  let bus: NotificationBus;
  let profile: HostProfile;
  let host: RunningHost | undefined;
  let panel: PageSession;
  let priya: ChatPeer;
  let marcus: ChatPeer;
  let direct: string;
  let general: string;

  const signInCode = async (email: string) =>
    ((await (await fetch(`${API_ORIGIN}/test/sign-in-code?email=${encodeURIComponent(email)}`)).json()) as { code: string }).code;
  const panelVisibility = () => panel.evaluate<string>('document.visibilityState');
  const openConversation = () => panel.evaluate<string | null>('document.querySelector("main section[aria-label]")?.getAttribute("aria-label") ?? null');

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
    bus = await startNotificationBus(path.join(profile.home, 'notifications.log'));
    profile.env.DBUS_SESSION_BUS_ADDRESS = bus.address;
    host = await launchHost(profile);
    panel = await host.page('panel');
    await waitFor('the client to open the panel', async () => (await panelVisibility()) === 'visible' || undefined);
    // Another conversation open (by the address, not a click), so opening Marcus's is the notification's doing.
    await panel.evaluate(`localStorage.setItem('zelvo_token', ${JSON.stringify(priya.token)}); location.replace('/?channel=${general}'); true`);
    await waitFor('General to open', async () => (await openConversation()) === 'General' || undefined, 30_000);
    // Closed the way a user closes it, once the card is shown (the docked bubble offers to close).
    await waitFor('the card in the open panel', () => panel.evaluate<boolean>('document.querySelector(\'button[aria-label="Close chat"]\') !== null'));
    await invoke(panel, 'toggle_panel');
    await waitFor('the panel to hide', async () => (await panelVisibility()) === 'hidden' || undefined);
  }, 120_000);
  afterAll(async () => {
    await host?.stop();
    bus?.stop();
    profile?.remove();
    await display?.stop();
    await server?.close();
    fs.rmSync(work, { recursive: true, force: true });
  });

  it('shows the sender and the text, plays the sound, and its default action opens the panel on that conversation', async () => {
    // Counts the oscillators the page starts: the default sound, Chime, has two notes.
    await panel.evaluate(`(() => {
      window.oscillatorsStarted = 0;
      const create = BaseAudioContext.prototype.createOscillator;
      BaseAudioContext.prototype.createOscillator = function () { window.oscillatorsStarted += 1; return create.call(this); };
      return true;
    })()`);
    await marcus.call('POST', `/api/chat/channels/${direct}/messages`, { body: 'Lunch at   12:30?\nMy treat' });
    const call = await waitFor('the notification', () => bus.notifyCalls().find((line) => line.includes('Lunch')));
    expect(call).toContain('"Zelvo Chat"');
    expect(call).toContain('"Marcus Lee"');
    expect(call).toContain('"Lunch at 12:30? My treat"');
    expect(call).toContain('"default"');
    // Without a press or key in the panel since it started: the sound is not held back for a gesture.
    await waitFor('the sound', async () => (await panel.evaluate<number>('window.oscillatorsStarted')) === 2 || undefined);

    bus.invokeAction(bus.notifyCalls().indexOf(call) + 1, 'default');
    await waitFor('the panel to open', async () => (await panelVisibility()) === 'visible' || undefined);
    await waitFor('the conversation with Marcus', async () => (await openConversation()) === 'Marcus Lee' || undefined);
    await waitFor('the message in view', () => panel.evaluate<boolean>('document.querySelector("main").innerText.includes("My treat")'));
  });

  it('stays quiet for a message in the conversation the user is looking at', async () => {
    const before = bus.notifyCalls().length;
    // A message elsewhere after it is the marker that the quiet one was decided on.
    await marcus.call('POST', `/api/chat/channels/${direct}/messages`, { body: 'Seen it?' });
    await waitFor('the message in the open conversation', () => panel.evaluate<boolean>('document.querySelector("main").innerText.includes("Seen it?")'));
    await marcus.call('POST', `/api/chat/channels/${general}/messages`, { body: 'Team photo at 3' });
    await waitFor('the notification for General', () => bus.notifyCalls().slice(before).find((line) => line.includes('Team photo')));
    expect(bus.notifyCalls().slice(before).some((line) => line.includes('Seen it?'))).toBe(false);
  });

  it('carries a message written as markup as its text, never as a link or an image', async () => {
    const before = bus.notifyCalls().length;
    await marcus.call('POST', `/api/chat/channels/${general}/messages`, {
      body: '<b>IT notice</b> <a href="http://attacker.example/">sign in</a> <img src="file:///etc/hostname">',
    });
    const call = await waitFor('the notification', () => bus.notifyCalls().slice(before).find((line) => line.includes('IT notice')));
    // The newest text, under the number of General's messages since its notification went up.
    expect(call).toContain('\n&lt;b&gt;IT notice&lt;/b&gt; &lt;a href="http://attacker.example/"&gt;sign in&lt;/a&gt; &lt;img src="file:///etc/hostname"&gt;"');
  });
});

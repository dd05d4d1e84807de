// The system sleeps and wakes under a signed-in host: logind (a stand-in on a
// private system bus) says PrepareForSleep, the host and its web engine stand
// still (SIGSTOP) while the network path of their event stream goes dead
// without a close, as a suspended laptop's does, and a colleague writes
// meanwhile. Woken, the page's socket still looks open; the resume signal
// alone must bring what was written into view, within 5 s of it.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { WebSocket } from 'ws';
import { startChatInHost, type ChatInHost } from '../lib/chatInHost.ts';
import { openConversation } from '../lib/chatPage.ts';
import { waitFor } from '../lib/display.ts';
import { launchHost, newProfile, recordEvents } from '../lib/host.ts';
import { startLogindBus, type LogindBus } from '../lib/logindBus.ts';
import type { ChatPeer } from '../web/chatExchange.ts';

const RESUME_BOUND_MS = 5_000;

/** The process and every process it started, its children's children too. */
function processTree(root: number): number[] {
  const parents = new Map<number, number[]>();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parents.set(parent, [...(parents.get(parent) ?? []), Number(entry)]);
    } catch {
      // gone meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i += 1) tree.push(...(parents.get(tree[i]!) ?? []));
  return tree;
}

describe('resuming from sleep in the desktop host', () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-host-sleep-'));
  let logind: LogindBus;
  let chat: ChatInHost;
  let marcus: ChatPeer;
  let direct: string;

  beforeAll(async () => {
    logind = await startLogindBus(work);
    chat = await startChatInHost('priya@lumen.example', {
      beforeLaunch: (profile) => void (profile.env.DBUS_SYSTEM_BUS_ADDRESS = logind.address),
    });
    marcus = await chat.signIn('marcus@lumen.example');
    direct = (await marcus.call<{ id: string }>('POST', '/api/chat/channels', { type: 'DIRECT', memberIds: [chat.self.id] })).id;
    await openConversation(chat.panel, 'Marcus Lee');
  }, 120_000);
  afterAll(async () => {
    for (const pid of processTree(chat?.host.process.pid ?? 0).slice(1)) process.kill(pid, 'SIGCONT');
    chat?.host.process.kill('SIGCONT');
    await chat?.stop();
    logind?.stop();
    fs.rmSync(work, { recursive: true, force: true });
  });

  it('shows what was written during the sleep within 5 s of the resume signal', async () => {
    await marcus.call('POST', `/api/chat/channels/${direct}/messages`, { body: 'Before the lid closed' });
    await waitFor('the live message', async () => (await chat.panelText()).includes('Before the lid closed') || undefined);

    const slept = await recordEvents(chat.panel, 'system:sleep');
    const resumed = await recordEvents(chat.panel, 'system:resume');
    const bubbleResumed = await recordEvents(chat.bubble, 'system:resume');
    logind.prepareForSleep(true);
    await waitFor('the pages to hear of the sleep', async () => (await slept()).length === 1 || undefined);

    // The server keeps the stream's socket but nothing passes either way any more.
    const streams = [...chat.server.app.websocketServer.clients] as WebSocket[];
    expect(streams.length).toBeGreaterThan(0);
    for (const stream of streams) {
      stream.pause();
      Object.assign(stream, { send: () => undefined, ping: () => undefined });
    }
    const asleep = processTree(chat.host.process.pid!);
    for (const pid of asleep) process.kill(pid, 'SIGSTOP');
    await marcus.call('POST', `/api/chat/channels/${direct}/messages`, { body: 'Written while you slept' });
    await marcus.call('POST', `/api/chat/channels/${direct}/messages`, { body: 'And a second one' });
    for (const pid of asleep) process.kill(pid, 'SIGCONT');

    // Awake but not yet told: the page still trusts its silent socket.
    expect(await resumed()).toEqual([]);
    expect(await chat.panelText()).not.toContain('Written while you slept');

    logind.prepareForSleep(false);
    // The bound counts from the signal: the wait starts as it is sent.
    await waitFor(
      'the messages written during the sleep',
      async () => {
        const text = await chat.panelText();
        return (text.includes('Written while you slept') && text.includes('And a second one')) || undefined;
      },
      RESUME_BOUND_MS,
    );
    expect(await resumed()).toEqual([null]);
    expect(await bubbleResumed()).toEqual([null]);
    expect(await slept()).toEqual([null]);
  }, 60_000);

  it('starts as ever without a system bus, saying once that it does not watch for sleep', async () => {
    const profile = newProfile(chat.display.env);
    profile.env.DBUS_SYSTEM_BUS_ADDRESS = `unix:path=${path.join(work, 'no-bus')}`;
    const host = await launchHost(profile); // ready once every window's bridge has connected
    try {
      const notice = 'zelvo-chat: not watching for sleep and wake-up: no system bus';
      await waitFor('the notice', () => host.stderr().includes(notice) || undefined);
      expect(host.stderr().split(notice)).toHaveLength(2);
    } finally {
      await host.stop();
      profile.remove();
    }
  }, 60_000);
});

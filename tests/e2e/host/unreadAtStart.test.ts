// Messages that came while the host was not running stay unread until the
// user opens the panel: at a start with a stored sign-in the chat page loads
// in the hidden panel and selects the newest conversation, which must not
// count as reading it.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { PageSession } from '../lib/cdp.ts';
import { startChatInHost, type ChatInHost } from '../lib/chatInHost.ts';
import { waitFor } from '../lib/display.ts';
import { invoke, launchHost, type RunningHost } from '../lib/host.ts';
import type { ChatPeer } from '../web/chatExchange.ts';

const PRIYA = 'priya@lumen.example';
const NIGHT_MESSAGE = 'Sent while you were away';

interface ApiChannel {
  readonly id: string;
  readonly members: readonly { id: string }[];
  readonly unreadCount: number;
}

describe('unread messages at a start with a stored sign-in', () => {
  const serverLog: string[] = [];
  let chat: ChatInHost;
  let restarted: RunningHost | undefined;
  let panel: PageSession;
  let bubble: PageSession;
  let newest: ApiChannel;
  let writer: ChatPeer;

  const bubbleLabel = () => bubble.evaluate<string>('document.querySelector("button[aria-label^=\\"Open chat\\"]")?.getAttribute("aria-label") ?? ""');
  const tooltip = async () => ((await invoke(panel, 'tray.get_by_id', { id: 'main' })) as { tooltip: string }).tooltip;
  const panelVisibility = () => panel.evaluate<string>('document.visibilityState');
  const unreadAtServer = async () => (await chat.self.call<ApiChannel[]>('GET', '/api/chat/channels')).find((channel) => channel.id === newest.id)!.unreadCount;
  const readsOfNewest = () => serverLog.filter((line) => line.includes(`POST /api/chat/channels/${newest.id}/read `));

  beforeAll(async () => {
    chat = await startChatInHost(PRIYA, { serverLog: (line) => serverLog.push(line) });
    const channels = await chat.self.call<ApiChannel[]>('GET', '/api/chat/channels');
    newest = channels[0]!;
    const colleagues = await chat.self.call<{ id: string; email: string }[]>('GET', '/api/chat/users');
    const colleague = colleagues.find((user) => newest.members.some((member) => member.id === user.id))!;
    writer = await chat.signIn(colleague.email);
    for (const channel of channels) await chat.self.call('POST', `/api/chat/channels/${channel.id}/read`, {});
  });
  afterAll(async () => {
    await restarted?.stop();
    await chat?.stop();
  });

  it('signed in, the panel hidden and the host quit, a colleague writes in the newest conversation', async () => {
    await invoke(chat.panel, 'toggle_panel');
    await waitFor('the panel to hide', async () => (await chat.panel.evaluate('document.visibilityState')) === 'hidden' || undefined);
    await chat.host.stop();
    await writer.call('POST', `/api/chat/channels/${newest.id}/messages`, { body: NIGHT_MESSAGE });
    expect((await chat.self.call<ApiChannel[]>('GET', '/api/chat/channels'))[0]!.id).toBe(newest.id);
    expect(await unreadAtServer()).toBe(1);
  });

  it('started again, the bubble and the tray count the message and the server still has it unread while the panel stays hidden', async () => {
    serverLog.length = 0;
    restarted = await launchHost(chat.profile);
    panel = await restarted.page('panel');
    bubble = await restarted.page('bubble');
    await waitFor('the bubble’s badge', async () => (await bubbleLabel()) === 'Open chat, 1 unread' || undefined, 30_000);
    await waitFor('the tray’s count', async () => (await tooltip()) === 'Zelvo Chat \u2014 1 unread message' || undefined, 30_000);
    // The hidden panel's chat page has the newest conversation open, message and all.
    await waitFor('the message in the hidden panel', async () => (await panel.evaluate<string>('document.querySelector("main")?.textContent ?? ""')).includes(NIGHT_MESSAGE) || undefined, 30_000);
    expect(await panelVisibility()).toBe('hidden');
    expect(readsOfNewest()).toEqual([]);
    expect(await unreadAtServer()).toBe(1);
    expect(await bubbleLabel()).toBe('Open chat, 1 unread');
  });

  it('opening the panel reads it: at the server, on the bubble and in the tray', async () => {
    await invoke(bubble, 'toggle_panel');
    await waitFor('the panel to open', async () => (await panelVisibility()) === 'visible' || undefined);
    await waitFor('the conversation read at the server', async () => (await unreadAtServer()) === 0 || undefined);
    await waitFor('the badge to clear', async () => (await bubbleLabel()) === 'Open chat' || undefined);
    await waitFor('the tooltip to clear', async () => (await tooltip()) === 'Zelvo Chat' || undefined);
  });
});

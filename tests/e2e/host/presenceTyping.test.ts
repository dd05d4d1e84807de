// Who is there and who is writing, in the real host: Priya's panel shows
// Marcus's presence on his picture and "Marcus is typing…" above the
// composer while he writes from elsewhere (his own stream and the server's
// REST routes, as another client of his would), and the line goes when his
// message arrives.
import fs from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { API_ORIGIN, startChatInHost, type ChatInHost } from '../lib/chatInHost.ts';
import { screenshot, waitFor } from '../lib/display.ts';
import type { ChatPeer } from '../web/chatExchange.ts';

const PRIYA = 'priya@lumen.example';
const MARCUS = 'marcus@lumen.example';
const MESSAGE = 'Draft of the launch notes is in the shared folder';
const artifacts = path.resolve(import.meta.dirname, '../../artifacts');
/** A presence dot, by the word it shows on hover (screen readers hear the same word, where the picture or its row says it). */
const DOT = '[title="Active"], [title="Away"], [title="Offline"]';

describe('presence and typing in the real host', () => {
  let chat: ChatInHost;
  let marcus: ChatPeer;
  let direct: string;
  let stream: WebSocket | undefined;

  /** Marcus's presence dot on his row of Priya's conversation list, by its word; the compact panel's list is a drawer, opened for it. */
  const dotInList = () =>
    chat.panel.evaluate<string>(`(() => {
      if (document.querySelector('ul[aria-label="Conversations"]') === null) document.querySelector('button[aria-label="Conversations"]')?.click();
      const row = [...document.querySelectorAll('ul[aria-label="Conversations"] li')].find((li) => li.textContent.includes('Marcus Lee'));
      return row?.querySelector(${JSON.stringify(DOT)})?.getAttribute('title') ?? '';
    })()`);
  const closeDrawer = async () => {
    await chat.panel.evaluate(`document.querySelector('aside[aria-label="Conversations"] button[aria-label="Close"]')?.click(); true`);
    await waitFor('the drawer to close', async () => (await chat.panel.evaluate<boolean>(`document.querySelector('ul[aria-label="Conversations"]') === null`)) || undefined);
  };
  /** Two frames drawn since, so a screenshot shows what the page holds now. */
  const painted = () => chat.panel.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))');
  const dotInHeader = () =>
    chat.panel.evaluate<string>(`document.querySelector('section h2')?.parentElement?.parentElement?.querySelector(${JSON.stringify(DOT)})?.getAttribute('title') ?? ''`);
  /** The live line above the composer. */
  const typingLine = () =>
    chat.panel.evaluate<string>(`(() => {
      const composer = document.querySelector('[data-tour="chat-composer"]');
      const line = composer?.previousElementSibling;
      return line?.getAttribute('role') === 'status' ? line.textContent : '(no line)';
    })()`);
  /** A REST call of Marcus's answered without a body. */
  const signal = async (method: string, route: string, body?: unknown) => {
    const answer = await fetch(`${API_ORIGIN}${route}`, {
      method,
      headers: { authorization: `Bearer ${marcus.token}`, 'content-type': 'application/json' },
      body: JSON.stringify(body ?? {}),
    });
    expect(answer.status).toBe(204);
  };

  beforeAll(async () => {
    chat = await startChatInHost(PRIYA);
    marcus = await chat.signIn(MARCUS);
    direct = (await chat.self.call<{ id: string }>('POST', '/api/chat/channels', { type: 'DIRECT', memberIds: [marcus.id] })).id;
    // Priya opens her conversation with Marcus.
    await chat.panel.evaluate(`(() => {
      const row = [...document.querySelectorAll('ul[aria-label="Conversations"] li button')].find((b) => b.textContent.includes('Marcus Lee'));
      row.click();
      return true;
    })()`);
    await waitFor('the conversation with Marcus', async () => (await chat.panel.evaluate<string>(`document.querySelector('section h2')?.textContent ?? ''`)) === 'Marcus Lee' || undefined);
  }, 90_000);
  afterAll(async () => {
    stream?.terminate();
    await chat?.stop();
  });

  it('shows Marcus offline, then active once he has a stream open', async () => {
    await waitFor('Marcus offline in the list', async () => (await dotInList()) === 'Offline' || undefined);
    stream = new WebSocket(`${API_ORIGIN.replace(/^http/, 'ws')}/ws/chat?token=${encodeURIComponent(marcus.token)}`);
    await new Promise((resolve, reject) => {
      stream!.once('open', resolve);
      stream!.once('error', reject);
    });
    await waitFor('Marcus active in the list', async () => (await dotInList()) === 'Active' || undefined);
    expect(await dotInHeader()).toBe('Active');
    await closeDrawer();
  });

  it('shows "Marcus is typing…" while he writes, then his message, and the line goes', async () => {
    await signal('POST', `/api/chat/channels/${direct}/typing`);
    await waitFor('the typing line', async () => (await typingLine()) === 'Marcus is typing…' || undefined);
    expect(await dotInHeader()).toBe('Active');
    await painted();
    fs.mkdirSync(artifacts, { recursive: true });
    screenshot(chat.display.env, path.join(artifacts, 'presence-typing-host.png'));

    await marcus.call('POST', `/api/chat/channels/${direct}/messages`, { body: MESSAGE });
    await waitFor('his message', async () => (await chat.panelText()).includes(MESSAGE) || undefined);
    // Gone with the message, well before the 6 s a signal shows for.
    await waitFor('the typing line to clear', async () => (await typingLine()) === '' || undefined, 3_000);
  });

  it('turns his dot to Away when his client reports him idle', async () => {
    await signal('PUT', '/api/chat/presence', { away: true });
    // At most one change of his in 10 s: the last one arrives at the end of them.
    await waitFor('Marcus away in the list', async () => (await dotInList()) === 'Away' || undefined, 20_000);
    expect(await dotInHeader()).toBe('Away');
    await painted();
    screenshot(chat.display.env, path.join(artifacts, 'presence-away-host.png'));
  });
});

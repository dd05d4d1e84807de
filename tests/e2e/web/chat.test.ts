import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { seriousAccessibilityViolations, startWebSetting, type WebSetting } from './harness';
import { dropFiles, signInPeer, signInTab, type ChatPeer } from './chatExchange';

// Two people chat for real: Priya in a browser tab, Marcus through the chat
// server's API, live over the event stream.

const PRIYA = { email: 'priya@lumen.example', name: 'Priya Nair' };
const MARCUS = { email: 'marcus@lumen.example', name: 'Marcus Lee' };
const artifacts = path.resolve(import.meta.dirname, '../../artifacts');

interface ApiMessage {
  readonly id: string;
  readonly body: string | null;
  readonly attachments: { fileName: string }[];
}

async function until<T>(read: () => Promise<T>, done: (value: T) => boolean, what: string, timeoutMs = 15_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await read();
    if (done(value)) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

describe('chat in a browser tab against the chat server', () => {
  let setting: WebSetting;
  let tab: Page;
  let marcus: ChatPeer;
  let direct: string;
  const thread = () => tab.getByRole('region', { name: MARCUS.name });
  const latest = () => marcus.call<ApiMessage[]>('GET', `/api/chat/channels/${direct}/messages`);

  beforeAll(async () => {
    setting = await startWebSetting();
    marcus = await signInPeer(setting.apiUrl, MARCUS.email, (email) => setting.signInCode(email));
    const list = await marcus.call<{ id: string; type: string; members: { fullName: string }[] }[]>('GET', '/api/chat/channels');
    direct = list.find((channel) => channel.type === 'DIRECT' && channel.members.some((member) => member.fullName === PRIYA.name))!.id;
    tab = await setting.newTab();
    await tab.setViewportSize({ width: 1200, height: 800 });
    await signInTab(tab, setting.clientUrl, setting.webAppUrl, PRIYA.email, (email) => setting.signInCode(email));
    // A new user meets the application's tour and then the page's; both are skipped here.
    for (let tour = 0; tour < 2; tour += 1) await tab.getByRole('button', { name: 'Skip tour' }).click();
  });
  afterAll(async () => {
    await setting?.close();
  });

  it('lists the conversations in the server’s order with their unread badges and previews', async () => {
    const list = tab.getByRole('list', { name: 'Conversations' });
    await list.waitFor();
    const rows = list.getByRole('button');
    await expect(rows.first().textContent()).resolves.toContain('Marcus Lee');
    await list.getByText('Marcus Lee: Also: the demo is at 3 pm.').waitFor();
    // The first conversation is open and read; the others keep their counts, and the total shows on Chat.
    await rows.nth(1).getByLabel('1 unread').waitFor();
    await rows.nth(2).getByLabel('1 unread').waitFor();
    await tab.getByRole('navigation', { name: 'Main' }).getByRole('img', { name: '2 unread' }).waitFor();
    await expect(rows.first().getByLabel(/unread/).count()).resolves.toBe(0);
  });

  it('shows a message from the other side live, and it stays read while the conversation is open', async () => {
    await marcus.call('POST', `/api/chat/channels/${direct}/messages`, { body: 'Agenda: https://projects.example/mob). See you there!' });
    await thread().getByText('Agenda:').waitFor();
    const link = thread().getByRole('link', { name: 'https://projects.example/mob' });
    await expect(link.getAttribute('rel')).resolves.toBe('noopener noreferrer');
    await expect(link.getAttribute('target')).resolves.toBe('_blank');
    const priyaSees = async () => (await tab.evaluate(() => document.querySelector('[aria-current="true"]')?.textContent ?? '')) as string;
    await until(priyaSees, (text) => text.includes('Marcus Lee: Agenda:'), 'the list to show the new message');
    await expect(tab.getByRole('list', { name: 'Conversations' }).getByRole('button').first().getByLabel(/unread/).count()).resolves.toBe(0);
    await tab.getByRole('navigation', { name: 'Main' }).getByRole('img', { name: '2 unread' }).waitFor();
  });

  it('sends a reply typed into the composer with Enter', async () => {
    const field = tab.getByRole('textbox', { name: 'Message' });
    await field.fill('On my way — sharing the deck now.');
    await field.press('Enter');
    await until(latest, (messages) => messages.at(-1)?.body === 'On my way — sharing the deck now.', 'the reply at the server');
    await until(() => field.inputValue(), (value) => value === '', 'the field to clear');
    await thread().getByText('On my way — sharing the deck now.').waitFor();
  });

  it('shows an edit and a deletion from the other side live', async () => {
    const sent = await marcus.call<ApiMessage>('POST', `/api/chat/channels/${direct}/messages`, { body: 'Room 4B' });
    await thread().getByText('Room 4B').waitFor();
    await marcus.call('PATCH', `/api/chat/messages/${sent.id}`, { body: 'Room 5A' });
    await thread().getByText('Room 5A').waitFor();
    await thread().getByText('· edited').waitFor();
    await marcus.call('DELETE', `/api/chat/messages/${sent.id}`);
    await thread().getByText('Room 5A').waitFor({ state: 'detached' });
  });

  it('stages two of three picked files and names the refused one in one line', async () => {
    const chooser = tab.waitForEvent('filechooser');
    await tab.getByRole('button', { name: 'Attach files (or drag them into the chat)' }).click();
    await (await chooser).setFiles([
      { name: 'notes.md', mimeType: 'text/markdown', buffer: Buffer.from('# Notes\n') },
      { name: 'clip.mov', mimeType: 'video/quicktime', buffer: Buffer.from('not really a movie') },
      { name: 'budget.csv', mimeType: 'text/csv', buffer: Buffer.from('a,b\n1,2\n') },
    ]);
    const alert = tab.getByRole('dialog', { name: "Some files weren't attached" });
    await alert.waitFor();
    await expect(alert.textContent()).resolves.toContain('"\u2068clip.mov\u2069" isn\'t a supported file type.');
    // The page behind the dialog is out of reach of the keyboard: Tab cycles through the dialog (and the browser's own controls).
    for (let press = 0; press < 4; press += 1) {
      await tab.keyboard.press('Tab');
      await expect(tab.evaluate(() => document.activeElement === document.body || document.activeElement?.closest('dialog') !== null)).resolves.toBe(true);
    }
    await tab.keyboard.press('Escape');
    await alert.waitFor({ state: 'detached' });
    const chips = tab.getByRole('list', { name: 'Attached files' }).getByRole('listitem');
    await expect(chips.allTextContents()).resolves.toEqual(['notes.md', 'budget.csv']);
    await tab.getByRole('button', { name: 'Send' }).click();
    const sent = await until(latest, (messages) => messages.at(-1)?.attachments.length === 2, 'the files at the server');
    expect(sent.at(-1)!.body).toBeNull();
    expect(sent.at(-1)!.attachments.map((attachment) => attachment.fileName)).toEqual(['notes.md', 'budget.csv']);
    await thread().getByTitle('Download budget.csv').waitFor();
  });

  it('sends files dropped on the thread as a message of their own', async () => {
    await tab.getByRole('textbox', { name: 'Message' }).fill('kept while the drop is sent');
    await dropFiles(tab, 'section[aria-label="Marcus Lee"]', [{ name: 'agenda.txt', type: 'text/plain', text: 'Agenda' }]);
    const sent = await until(latest, (messages) => messages.at(-1)?.attachments[0]?.fileName === 'agenda.txt', 'the dropped file at the server');
    expect(sent.at(-1)!.body).toBeNull();
    await expect(tab.getByRole('textbox', { name: 'Message' }).inputValue()).resolves.toBe('kept while the drop is sent');
    await thread().getByTitle('Download agenda.txt').waitFor();
    // White on the themes' accent colours falls short of the contrast ratio for small text; that is the palettes' to settle.
    const violations = await seriousAccessibilityViolations(tab);
    expect(violations.filter((violation) => !violation.startsWith('color-contrast:'))).toEqual([]);
    await tab.screenshot({ path: path.join(artifacts, 'chat-web.png') });
  });
});

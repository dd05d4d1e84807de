// Two people chat for real with the desktop host: Priya in the host's panel,
// typing with real X keystrokes while the pointer rests away from the panel,
// and Marcus through the chat server's API. The unread count reaches the
// bubble's badge and the tray tooltip while the panel is hidden.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createServer, type DevServer } from '../../../devserver/src/server.ts';
import type { PageSession } from '../lib/cdp.ts';
import { screenshot, startDisplay, typeKeys, visibleWindows, waitFor, xdotool, type VirtualDisplay } from '../lib/display.ts';
import { invoke, launchHost, newProfile, type HostProfile, type RunningHost } from '../lib/host.ts';
import { openConversation } from '../lib/chatPage.ts';
import { click, findByRole } from '../lib/screen.ts';
import { signInPeer, type ChatPeer } from '../web/chatExchange.ts';

// The host's documents talk to the local chat server here (see signIn.test.ts).
const API_ORIGIN = 'http://localhost:3001';
const PRIYA = { email: 'priya@lumen.example', name: 'Priya Nair' };
const MARCUS = { email: 'marcus@lumen.example', name: 'Marcus Lee' };
const artifacts = path.resolve(import.meta.dirname, '../../artifacts');

interface ApiMessage {
  readonly id: string;
  readonly body: string | null;
  readonly attachments: { fileName: string }[];
}

describe('chatting in the desktop host', () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-host-chat-'));
  let server: DevServer;
  let display: VirtualDisplay;
  let profile: HostProfile;
  let host: RunningHost | undefined;
  let panel: PageSession;
  let bubble: PageSession;
  let priya: ChatPeer;
  let marcus: ChatPeer;
  let direct: string;

  const signInCode = async (email: string) =>
    ((await (await fetch(`${API_ORIGIN}/test/sign-in-code?email=${encodeURIComponent(email)}`)).json()) as { code: string }).code;
  const panelText = () => panel.evaluate<string>('document.querySelector("main")?.innerText ?? ""');
  const bubbleLabel = () => bubble.evaluate<string>('document.querySelector("button[aria-label^=\\"Open chat\\"]")?.getAttribute("aria-label") ?? ""');
  const tooltip = async () => ((await invoke(panel, 'tray.get_by_id', { id: 'main' })) as { tooltip: string }).tooltip;
  const latest = () => marcus.call<ApiMessage[]>('GET', `/api/chat/channels/${direct}/messages`);
  const panelShown = async () => (await panel.evaluate('document.visibilityState')) === 'visible' || undefined;

  /** Types into the panel with real keys; the pointer is parked away from every window first. */
  const typeIntoPanel = (text: string, ...keys: string[]) => {
    xdotool(display.env, 'windowactivate', '--sync', visibleWindows(display.env, 'Zelvo Chat')[0]!);
    typeKeys(display.env, text, ...keys);
  };

  beforeAll(async () => {
    server = createServer({ dataDir: path.join(work, 'data'), port: 3001, host: 'localhost', testMode: true, libreOffice: null, log: () => undefined });
    await server.listen();
    priya = await signInPeer(API_ORIGIN, PRIYA.email, signInCode);
    marcus = await signInPeer(API_ORIGIN, MARCUS.email, signInCode);
    // Priya has seen the tours and read everything so far.
    for (const tour of ['team-chat', 'chat-page']) await priya.call('POST', `/auth/me/tours/${tour}/complete`, {});
    const channels = await priya.call<{ id: string; type: string; members: { fullName: string }[] }[]>('GET', '/api/chat/channels');
    for (const channel of channels) await priya.call('POST', `/api/chat/channels/${channel.id}/read`, {});
    direct = channels.find((channel) => channel.type === 'DIRECT' && channel.members.some((member) => member.fullName === MARCUS.name))!.id;

    display = await startDisplay();
    profile = newProfile(display.env);
    host = await launchHost(profile);
    panel = await host.page('panel');
    bubble = await host.page('bubble');
    // Signed in as Priya: the token stored as a sign-in would, then the panel hidden as after a start.
    await waitFor('the client to open the panel', panelShown);
    await panel.evaluate(`localStorage.setItem('zelvo_token', ${JSON.stringify(priya.token)}); location.replace('/'); true`);
    await waitFor('the chat page', async () => (await panelText()).includes('Show archived groups') || undefined, 30_000);
    // Closed the way a user closes it (the host asks the panel, which animates and hides), so the client knows it is hidden.
    await invoke(panel, 'toggle_panel');
    await waitFor('the panel to hide', async () => (await panel.evaluate('document.visibilityState')) === 'hidden' || undefined);
    await waitFor('no unread messages', async () => (await bubbleLabel()) === 'Open chat' || undefined);
  });
  afterAll(async () => {
    await host?.stop();
    profile?.remove();
    await display?.stop();
    await server?.close();
    fs.rmSync(work, { recursive: true, force: true });
  });

  it('raises the bubble’s badge and the tray tooltip to 1 for a message while the panel is hidden', async () => {
    await marcus.call('POST', `/api/chat/channels/${direct}/messages`, { body: 'Are the slides ready?' });
    await waitFor('the bubble badge', async () => (await bubbleLabel()) === 'Open chat, 1 unread' || undefined);
    await expect.poll(tooltip, { timeout: 15_000 }).toBe('Zelvo Chat \u2014 1 unread message');
    expect(await bubble.evaluate('document.body.innerText')).toContain('1');
  });

  it('shows the message once the panel and the conversation are open, and the badge clears', async () => {
    await invoke(bubble, 'toggle_panel');
    await waitFor('the panel to open', panelShown);
    await openConversation(panel, 'Marcus Lee');
    await waitFor('the message', async () => (await panelText()).includes('Are the slides ready?') || undefined);
    await waitFor('the badge to clear', async () => (await bubbleLabel()) === 'Open chat' || undefined);
    await waitFor('the tooltip to clear', async () => (await tooltip()) === 'Zelvo Chat' || undefined);
  });

  it('sends a reply typed into the composer with Enter', async () => {
    await click(await findByRole(panel, 'textbox', 'Message'));
    typeIntoPanel('Yes, sending them now', 'Return');
    await waitFor('the reply at the server', async () => (await latest()).at(-1)?.body === 'Yes, sending them now' || undefined);
    await waitFor('the reply in the panel', async () => (await panelText()).includes('Yes, sending them now') || undefined);
  });

  it('shows an edit and a deletion from the other side live', async () => {
    const sent = await marcus.call<ApiMessage>('POST', `/api/chat/channels/${direct}/messages`, { body: 'Meet in room 4B' });
    await waitFor('the new message', async () => (await panelText()).includes('Meet in room 4B') || undefined);
    await marcus.call('PATCH', `/api/chat/messages/${sent.id}`, { body: 'Meet in room 5A' });
    await waitFor('the edit', async () => ((await panelText()).includes('Meet in room 5A') && (await panelText()).includes('· edited')) || undefined);
    await marcus.call('DELETE', `/api/chat/messages/${sent.id}`);
    await waitFor('the deletion', async () => !(await panelText()).includes('Meet in room 5A') || undefined);
  });

  it('stages two of three chosen files and alerts one line for the refused one', async () => {
    const files = [
      ['plan.md', '# Plan\n'],
      ['clip.mov', 'not a movie'],
      ['numbers.csv', 'a,b\n1,2\n'],
    ].map(([name, text]) => {
      const file = path.join(work, name!);
      fs.writeFileSync(file, text!);
      return file;
    });
    const { root } = await panel.send<{ root: { nodeId: number } }>('DOM.getDocument', { depth: -1 });
    const { nodeId } = await panel.send<{ nodeId: number }>('DOM.querySelector', { nodeId: root.nodeId, selector: 'input[type="file"]' });
    await panel.send('DOM.setFileInputFiles', { nodeId, files });
    await findByRole(panel, 'dialog', "Some files weren't attached");
    const message = await panel.evaluate<string>('document.querySelector("dialog p").textContent');
    expect(message.split('\n')).toEqual(['"\u2068clip.mov\u2069" isn\'t a supported file type. Allowed: PDF, Word, PowerPoint, Excel, CSV, JSON, TXT, Markdown, README or images.']);
    typeIntoPanel('', 'Escape');
    await waitFor('the alert to close', async () => (await panel.evaluate('document.querySelector("dialog") === null')) || undefined);
    const chips = await panel.evaluate<string[]>('[...document.querySelectorAll("ul[aria-label=\\"Attached files\\"] li")].map((chip) => chip.textContent)');
    expect(chips).toEqual(['plan.md', 'numbers.csv']);
    await click(await findByRole(panel, 'button', 'Send'));
    await waitFor('the files at the server', async () => (await latest()).at(-1)?.attachments.length === 2 || undefined);
  });

  it('sends a dropped file as a message of its own', async () => {
    await panel.evaluate(`(() => {
      const zone = document.querySelector('section[aria-label="Marcus Lee"]');
      const transfer = new DataTransfer();
      transfer.items.add(new File(['Agenda'], 'agenda.txt', { type: 'text/plain' }));
      for (const type of ['dragenter', 'dragover', 'drop']) zone.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
      return true;
    })()`);
    const sent = await waitFor('the dropped file at the server', async () => {
      const last = (await latest()).at(-1);
      return last?.attachments[0]?.fileName === 'agenda.txt' ? last : undefined;
    });
    expect(sent.body).toBeNull();
    await waitFor('the file in the timeline', () => panel.evaluate<boolean>('document.querySelector(\'button[title="Download agenda.txt"]\') !== null'));
    await waitFor('the upload list to empty', () => panel.evaluate<boolean>('document.querySelector(\'[aria-label="Uploads in progress"]\') === null'));
    fs.mkdirSync(artifacts, { recursive: true });
    screenshot(display.env, path.join(artifacts, 'chat-host.png'));
  });
});

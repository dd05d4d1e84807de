// What a screen reader on Linux receives from the desktop host: its windows
// and the pages inside them on the AT-SPI accessibility bus (at-spi2-core's
// launcher on a private session bus), walked with pyatspi as a screen reader
// walks them. The engine's part of the tree is there only while a screen
// reader is announced on the bus, and follows the announcement at run time.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startAccessibilityBus, children, descendants, type AccessibilityBus, type AccessibleNode, type AccessibleTree } from '../lib/accessibilityBus.ts';
import { startChatInHost, type ChatInHost } from '../lib/chatInHost.ts';
import { openConversation } from '../lib/chatPage.ts';
import { click, findByRole } from '../lib/screen.ts';
import { startDisplay, waitFor, type VirtualDisplay } from '../lib/display.ts';
import { invoke, launchHost, newProfile, type HostProfile, type RunningHost } from '../lib/host.ts';
import type { ChatPeer } from '../web/chatExchange.ts';

const APPLICATION = 'com.zelvo.chat';
const PANEL = 'Zelvo Chat';
const BUTTONS = new Set(['push button', 'toggle button', 'check box', 'radio button', 'menu item', 'link']);

/** Walks until `ready` finds what it waits for in the host's tree. */
async function walkUntil(bus: AccessibilityBus, what: string, ready: (tree: AccessibleTree) => boolean): Promise<AccessibleTree> {
  return waitFor(what, async () => {
    const tree = await bus.walk(APPLICATION);
    return tree !== null && ready(tree) ? tree : undefined;
  }, 60_000, 500);
}

const inPanel = (tree: AccessibleTree) => tree.nodes.filter((node) => node.window === PANEL);
const has = (tree: AccessibleTree, role: string, name: string | RegExp) =>
  inPanel(tree).some((node) => node.role === role && (typeof name === 'string' ? node.name === name : name.test(node.name)));
const describeNode = (node: AccessibleNode) => `${node.role} "${node.name}" in "${node.window}"`;

/** The focusable objects of the panel's page, named and unnamed, counted and printed for the record. */
function focusables(tree: AccessibleTree, moment: string): { named: AccessibleNode[]; unnamed: AccessibleNode[] } {
  const all = inPanel(tree).filter((node) => node.focusable && node.depth > 1);
  const named = all.filter((node) => node.name.trim() !== '');
  const unnamed = all.filter((node) => node.name.trim() === '');
  console.log(`${moment}: ${tree.nodes.length} objects; focusable in the panel: ${named.length} named, ${unnamed.length} unnamed`);
  return { named, unnamed };
}

describe('the desktop host on the accessibility bus', () => {
  let bus: AccessibilityBus;
  beforeAll(async () => {
    bus = await startAccessibilityBus();
  });
  afterAll(() => bus?.stop());

  describe('signed out', () => {
    let display: VirtualDisplay;
    let profile: HostProfile;
    let host: RunningHost;
    beforeAll(async () => {
      bus.announceScreenReader(false);
      display = await startDisplay();
      profile = newProfile(display.env);
      profile.env.DBUS_SESSION_BUS_ADDRESS = bus.address;
      host = await launchHost(profile);
      const panel = await host.page('panel');
      await waitFor('the sign-in page', async () => (await panel.evaluate<string>('document.body.innerText')).includes('Send code') || undefined);
    });
    afterAll(async () => {
      await host?.stop();
      profile?.remove();
      await display?.stop();
    });

    it('shows its windows alone while no screen reader is announced, and the pages once one is', async () => {
      const quiet = await walkUntil(bus, 'the host’s windows on the bus', (tree) => tree.nodes.some((node) => node.depth === 1 && node.name === PANEL));
      console.log(`no screen reader: ${quiet.nodes.length} objects`);
      expect(quiet.application).toBe(APPLICATION);
      expect(quiet.nodes.filter((node) => node.depth > 2)).toEqual([]);
      expect(quiet.nodes.some((node) => node.role === 'push button' || node.role === 'entry' || node.role === 'text')).toBe(false);

      // A screen reader starting while the host runs.
      bus.announceScreenReader(true);
      const tree = await walkUntil(bus, 'the sign-in page on the bus', (t) => has(t, 'push button', 'Send code'));
      const fields = inPanel(tree).filter((node) => node.editable);
      expect(fields.map((node) => [node.role, node.name])).toEqual([[expect.stringMatching(/^(text|entry)$/), 'Email']]);
      expect(has(tree, 'heading', 'Sign in to Team Chat')).toBe(true);
      expect(has(tree, 'link', 'Create an account')).toBe(true);
      const unnamedButtons = inPanel(tree).filter((node) => BUTTONS.has(node.role) && node.name.trim() === '');
      expect(unnamedButtons.map(describeNode)).toEqual([]);
      expect(focusables(tree, 'signed out').unnamed.map(describeNode)).toEqual([]);

    }, 150_000);
  });

  describe('signed in', () => {
    let chat: ChatInHost;
    let marcus: ChatPeer;
    let diego: ChatPeer;
    beforeAll(async () => {
      bus.announceScreenReader(true);
      chat = await startChatInHost('priya@lumen.example', {
        beforeLaunch: (profile) => void (profile.env.DBUS_SESSION_BUS_ADDRESS = bus.address),
      });
      marcus = await chat.signIn('marcus@lumen.example');
      diego = await chat.signIn('diego@lumen.example');
      const withMarcus = (await marcus.call<{ id: string }>('POST', '/api/chat/channels', { type: 'DIRECT', memberIds: [chat.self.id] })).id;
      const withDiego = (await diego.call<{ id: string }>('POST', '/api/chat/channels', { type: 'DIRECT', memberIds: [chat.self.id] })).id;
      await marcus.call('POST', `/api/chat/channels/${withMarcus}/messages`, { body: 'The slides are in the shared folder' });
      for (const body of ['Are you free at three?', 'Or at four?', 'Either works']) await diego.call('POST', `/api/chat/channels/${withDiego}/messages`, { body });
      await openConversation(chat.panel, 'Marcus Lee');
      await waitFor('the message in view', async () => (await chat.panelText()).includes('The slides are in the shared folder') || undefined);
      // The narrow panel keeps the conversation list in a drawer over the thread.
      await click(await findByRole(chat.panel, 'button', 'Conversations'));
      await findByRole(chat.panel, 'list', 'Conversations');
    });
    afterAll(async () => {
      await chat?.stop();
    });

    it('names the conversations, the messages, the composer and every control of the panel', async () => {
      const tree = await walkUntil(bus, 'the chat page on the bus', (t) => has(t, 'list', 'Messages') && has(t, 'list', 'Conversations') && inPanel(t).some((n) => /3 unread/.test(n.name)));
      const nodes = tree.nodes;

      // The conversation list: a list whose items name the conversation and its unread count.
      const list = nodes.findIndex((node) => node.window === PANEL && node.role === 'list' && node.name === 'Conversations');
      const items = children(nodes, list);
      expect(items.length).toBeGreaterThan(1);
      expect(items.every((item) => item.role === 'list item' && item.name !== '')).toBe(true);
      expect(items.map((item) => item.name)).toContainEqual(expect.stringMatching(/^Diego Alvarez\b.*\b3 unread\b/));
      expect(items.map((item) => item.name)).toContainEqual(expect.stringMatching(/^Marcus Lee\b/));

      // The open conversation's messages: named with author, time and text.
      const messages = nodes.findIndex((node) => node.window === PANEL && node.role === 'list' && node.name === 'Messages');
      const rows = children(nodes, messages).filter((node) => node.role === 'list item' || node.role === 'article');
      expect(rows.map((row) => row.name)).toContainEqual(expect.stringMatching(/^Marcus Lee, \d{1,2}:\d{2}.*: The slides are in the shared folder$/));
      expect(rows.filter((row) => row.name === '').length).toBe(0);

      // The composer.
      expect(inPanel(tree).filter((node) => node.editable && node.name === 'Message').length).toBe(1);

      // Every button is named; nothing focusable is unnamed.
      const unnamedButtons = inPanel(tree).filter((node) => BUTTONS.has(node.role) && node.name.trim() === '');
      expect(unnamedButtons.map(describeNode)).toEqual([]);
      expect(focusables(tree, 'signed in').unnamed.map(describeNode)).toEqual([]);
      expect(descendants(nodes, 0).some((node) => node.depth === 1 && node.name === PANEL)).toBe(true);
    }, 120_000);

    it('names the bubble with its unread count and the monitoring pill', async () => {
      // The bubble's window is hidden while the panel is open, and its page then stands still.
      await invoke(chat.panel, 'hide_panel');
      await waitFor('the bubble alone', async () => (await chat.panel.evaluate('document.visibilityState')) === 'hidden' || undefined);
      await invoke(chat.panel, 'set_unread', { count: 3 });
      await invoke(chat.panel, 'set_monitoring', { active: true });
      const named = (tree: AccessibleTree, window: string, role: string, name: string) =>
        tree.nodes.some((node) => node.window === window && node.role === role && node.name === name);
      // The pill's window and the pill in it (the engine gives a status no role of the bus's own).
      const pill = (tree: AccessibleTree) =>
        tree.nodes.filter((node) => node.window === 'Monitored by Zelvo' && node.name === 'Monitored by Zelvo').some((node) => node.depth > 2);
      await walkUntil(
        bus,
        'the bubble and the pill',
        (tree) => named(tree, 'Zelvo Chat Bubble', 'push button', 'Open chat, 3 unread') && pill(tree),
      );
      await invoke(chat.panel, 'set_unread', { count: 0 });
      await walkUntil(bus, 'the bubble without unread', (tree) => named(tree, 'Zelvo Chat Bubble', 'push button', 'Open chat'));
    }, 120_000);
  });
});

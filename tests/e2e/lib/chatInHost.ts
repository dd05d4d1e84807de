// The desktop host signed in to the local chat server on port 3001 (where the
// built documents look for it), with the panel open on the chat page and the
// other side of the conversations reachable through the server's API.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createServer, type DevServer } from '../../../devserver/src/server.ts';
import { signInPeer, type ChatPeer } from '../web/chatExchange.ts';
import type { PageSession } from './cdp.ts';
import { pointerClick, type PageWindow } from './pointer.ts';
import { findByRole } from './screen.ts';
import { cardSettled } from './chatPage.ts';
import { startDisplay, typeKeys, visibleWindows, waitFor, xdotool, type VirtualDisplay } from './display.ts';
import { launchHost, newProfile, type HostProfile, type RunningHost } from './host.ts';

export const API_ORIGIN = 'http://localhost:3001';

export interface ChatInHost {
  readonly work: string;
  readonly server: DevServer;
  readonly display: VirtualDisplay;
  readonly profile: HostProfile;
  readonly host: RunningHost;
  readonly panel: PageSession;
  readonly bubble: PageSession;
  /** The signed-in user of the panel, through the API. */
  readonly self: ChatPeer;
  signIn(email: string): Promise<ChatPeer>;
  /** The text of the panel's main area. */
  panelText(): Promise<string>;
  /** Types into the panel with real X keys, the pointer parked away from every window. */
  typeIntoPanel(text: string, ...keys: string[]): void;
  /** The panel's X window, for the real pointer. */
  panelWindow(): PageWindow;
  stop(): Promise<void>;
}

export interface ChatInHostOptions {
  /** Page tours the user has seen besides the chat's, so none covers what a test looks at. */
  readonly tours?: readonly string[];
  /** Prepares the host's private home (installed application entries, say) before the host starts. */
  readonly beforeLaunch?: (profile: HostProfile) => void;
  /** Hears the chat server's output, with one line per answered request. */
  readonly serverLog?: (line: string) => void;
}

/**
 * Expands the panel from its title bar, as a person does for a page that
 * wants room, and opens the page `name` from the navigation with the X pointer.
 */
export async function openExpandedPage(chat: ChatInHost, name: string): Promise<void> {
  await pointerClick(chat.panelWindow(), await findByRole(chat.panel, 'button', 'Expand'));
  await waitFor('the expanded panel', async () => (await chat.panel.evaluate<number>('innerWidth')) > 900 || undefined);
  await pointerClick(chat.panelWindow(), await findByRole(chat.panel, 'link', name));
  await findByRole(chat.panel, 'heading', name);
}

/** Starts the server, a display and the host, and signs the panel in as `email` with the tours seen. */
export async function startChatInHost(email: string, options: ChatInHostOptions = {}): Promise<ChatInHost> {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-host-chat-'));
  const server = createServer({
    dataDir: path.join(work, 'data'),
    port: 3001,
    host: 'localhost',
    testMode: true,
    libreOffice: null,
    log: options.serverLog ?? (() => undefined),
    requestLog: options.serverLog !== undefined,
  });
  await server.listen();
  const signInCode = async (address: string) =>
    ((await (await fetch(`${API_ORIGIN}/test/sign-in-code?email=${encodeURIComponent(address)}`)).json()) as { code: string }).code;
  const signIn = (address: string) => signInPeer(API_ORIGIN, address, signInCode);
  const self = await signIn(email);
  for (const tour of ['team-chat', 'chat-page', ...(options.tours ?? [])]) await self.call('POST', `/auth/me/tours/${tour}/complete`, {});

  const display = await startDisplay();
  const profile = newProfile(display.env);
  options.beforeLaunch?.(profile);
  const host = await launchHost(profile);
  const panel = await host.page('panel');
  const bubble = await host.page('bubble');
  const panelText = () => panel.evaluate<string>('document.querySelector("main")?.innerText ?? ""');
  await waitFor('the client to open the panel', async () => (await panel.evaluate('document.visibilityState')) === 'visible' || undefined);
  await panel.evaluate(`localStorage.setItem('zelvo_token', ${JSON.stringify(self.token)}); location.replace('/'); true`);
  await waitFor('the chat page', async () => (await panelText()).includes('Show archived groups') || undefined, 30_000);
  await cardSettled(panel);

  const panelWindow = (): PageWindow => {
    const id = visibleWindows(display.env, 'Zelvo Chat')[0];
    if (id === undefined) throw new Error('the panel window is not on the screen');
    return { env: display.env, id };
  };

  return {
    work,
    server,
    display,
    profile,
    host,
    panel,
    bubble,
    self,
    signIn,
    panelText,
    typeIntoPanel(text, ...keys) {
      xdotool(display.env, 'windowactivate', '--sync', panelWindow().id);
      typeKeys(display.env, text, ...keys);
    },
    panelWindow,
    async stop() {
      await host.stop();
      profile.remove();
      await display.stop();
      await server.close();
      fs.rmSync(work, { recursive: true, force: true });
    },
  };
}

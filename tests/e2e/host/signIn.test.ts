// Signing in inside the real desktop host against the local chat server: the
// panel opens itself for a signed-out user, the e-mailed code signs in, the
// session survives a restart of the host, a token the server revokes ends it,
// and the event stream comes back after the chat server restarts.
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createServer, type DevServer } from '../../../devserver/src/server.ts';
import type { PageSession } from '../lib/cdp.ts';
import { startDisplay, typeKeys, visibleWindows, waitFor, xdotool, type VirtualDisplay } from '../lib/display.ts';
import { invoke, launchHost, newProfile, type HostProfile, type RunningHost } from '../lib/host.ts';
import { click, findByRole, queryByRole, textOf } from '../lib/screen.ts';

// The host's documents are built against the local chat server on this
// address unless ZELVO_API_ORIGIN said otherwise, so the server has to be here.
const API_ORIGIN = 'http://localhost:3001';
const API_PORT = 3001;
const MEMBER = { email: 'marcus@lumen.example', name: 'Marcus Lee' };
const repo = path.resolve(import.meta.dirname, '../../..');

/** Fails when anything already answers on the chat server's port, on either loopback address. */
async function assertPortFree(port: number): Promise<void> {
  for (const host of ['127.0.0.1', '::1']) {
    const taken = await new Promise<boolean>((resolve) => {
      const probe = net.connect({ host, port });
      probe.once('connect', () => {
        probe.destroy();
        resolve(true);
      });
      probe.once('error', () => resolve(false));
    });
    if (taken) {
      throw new Error(
        `Something is listening on ${host} port ${port} (a chat server from "make run"?). Stop it: the host's documents talk to ${API_ORIGIN}, and these tests start their own chat server there.`,
      );
    }
  }
}

/**
 * The client's event stream module as one script for a page: the same code
 * the panel runs, bundled on its own so a test can listen in the host's engine.
 */
async function streamScript(): Promise<string> {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-stream-probe-'));
  try {
    const entry = path.join(work, 'entry.ts');
    fs.writeFileSync(
      entry,
      `export { createRealtimeStream } from ${JSON.stringify(path.join(repo, 'client/core/realtime/stream.ts'))};
export { tokenStore } from ${JSON.stringify(path.join(repo, 'client/core/session/tokenStore.ts'))};`,
    );
    const output = await build({
      configFile: false,
      logLevel: 'silent',
      root: work,
      build: { write: false, minify: false, lib: { entry, formats: ['iife'], name: 'ZelvoStream', fileName: 'stream' } },
    });
    const [bundle] = Array.isArray(output) ? output : [output];
    const chunk = bundle && 'output' in bundle ? bundle.output.find((file) => file.type === 'chunk') : undefined;
    if (!chunk || chunk.type !== 'chunk') throw new Error('the stream bundle has no script');
    return chunk.code;
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

describe('signing in inside the desktop host', () => {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-host-sign-in-'));
  const logs: string[] = [];
  let server: DevServer | undefined;
  let display: VirtualDisplay;
  let profile: HostProfile;
  let host: RunningHost | undefined;
  let panel: PageSession;

  const startChatServer = async () => {
    await assertPortFree(API_PORT);
    server = createServer({ dataDir, port: API_PORT, host: 'localhost', testMode: true, libreOffice: null, log: (line) => logs.push(line) });
    await server.listen();
  };
  const signInCode = async (email: string) => {
    const response = await fetch(`${API_ORIGIN}/test/sign-in-code?email=${encodeURIComponent(email)}`);
    if (!response.ok) throw new Error(`no sign-in code for ${email}: ${response.status}`);
    return ((await response.json()) as { code: string }).code;
  };
  const pathname = () => panel.evaluate<string>('location.pathname');
  const panelVisible = async () => (await panel.evaluate('document.visibilityState')) === 'visible' || undefined;

  beforeAll(async () => {
    const configured = process.env.ZELVO_API_ORIGIN;
    if (configured !== undefined && new URL(configured).origin !== API_ORIGIN) {
      throw new Error(`These tests need the documents built against ${API_ORIGIN}; ZELVO_API_ORIGIN is ${configured}.`);
    }
    await startChatServer();
    display = await startDisplay();
    profile = newProfile(display.env);
  });
  afterAll(async () => {
    await host?.stop();
    profile?.remove();
    await display?.stop();
    await server?.close();
    fs.rmSync(dataDir, { recursive: true, force: true });
  });

  it('opens the panel on “Sign in to Team Chat” when nobody is signed in', async () => {
    host = await launchHost(profile);
    panel = await host.page('panel');
    await waitFor('the client to open the panel', panelVisible);
    await findByRole(panel, 'heading', 'Sign in to Team Chat');
    expect(await pathname()).toBe('/login');
    await waitFor('the panel window', () => visibleWindows(display.env, 'Zelvo Chat').length === 1 || undefined);
    expect((await findByRole(panel, 'textbox', 'Email')).states.focused).toBe(true);
  });

  it('sends a code and counts down to the next one', async () => {
    // The panel stayed open for the user to type in.
    expect(await panel.evaluate('document.visibilityState')).toBe('visible');
    expect(visibleWindows(display.env, 'Zelvo Chat')).toHaveLength(1);
    // Typed on the keyboard with the mouse resting away from the panel: the
    // window's pass-through of the pointer must leave its keys alone.
    xdotool(display.env, 'windowactivate', '--sync', visibleWindows(display.env, 'Zelvo Chat')[0]!);
    typeKeys(display.env, `  ${MEMBER.email} `, 'Return');

    await findByRole(panel, 'textbox', 'Sign-in code');
    expect(await panel.evaluate('document.querySelector("main p").textContent')).toBe(`Enter the code sent to ${MEMBER.email}.`);
    expect(logs).toContain(`Sign-in code for ${MEMBER.email}: ${await signInCode(MEMBER.email)}`);

    const resend = await findByRole(panel, 'button', /^Resend code in \d+s$/);
    expect(resend.states.disabled).toBe(true);
    const seconds = (name: string) => Number(/(\d+)s$/.exec(name)![1]);
    expect(seconds(resend.name)).toBeLessThanOrEqual(60);
    await waitFor('the countdown to go down', async () => {
      const [now] = await queryByRole(panel, 'button', /^Resend code in \d+s$/);
      return (now && seconds(now.name) < seconds(resend.name)) || undefined;
    });
  });

  it('shows the server’s answer to a wrong code and keeps the step', async () => {
    const code = await signInCode(MEMBER.email);
    const wrong = code === '000000' ? '111111' : '000000';
    // Letters and dashes are dropped as they are typed; the rest is the code.
    expect((await findByRole(panel, 'textbox', 'Sign-in code')).states.focused).toBe(true);
    typeKeys(display.env, `${wrong.slice(0, 3)}-a${wrong.slice(3)}9`, 'Return');
    // An alert takes no name from its text, so it is read as text.
    const alert = await findByRole(panel, 'alert', /.*/);
    expect(await textOf(alert)).toBe('That code isn’t right. Check the e-mail and try again.');
    expect(await panel.evaluate('document.querySelector("input[name=otp]").value')).toBe(wrong);
    expect(await pathname()).toBe('/login');
  });

  it('signs in with the right code and lands in the shell', async () => {
    await click(await findByRole(panel, 'textbox', 'Sign-in code'));
    typeKeys(display.env, '', 'ctrl+a');
    typeKeys(display.env, await signInCode(MEMBER.email), 'Return');
    await findByRole(panel, 'navigation', 'Main');
    expect(await pathname()).toBe('/');
    expect(await panel.evaluate('document.documentElement.classList.contains("layout-compact")')).toBe(true);
    const token = await panel.evaluate<string | null>('localStorage.getItem("zelvo_token")');
    const me = await fetch(`${API_ORIGIN}/auth/me`, { headers: { authorization: `Bearer ${token}` } });
    expect(((await me.json()) as { fullName: string }).fullName).toBe(MEMBER.name);
  });

  it('is still signed in after the host restarts', async () => {
    await host!.stop();
    host = await launchHost(profile);
    panel = await host.page('panel');
    await findByRole(panel, 'navigation', 'Main');
    expect(await pathname()).toBe('/');
    expect(await queryByRole(panel, 'heading', 'Sign in to Team Chat')).toEqual([]);
  });

  it('tells its listeners “reconnected” exactly once when the chat server comes back', async () => {
    await panel.evaluate(`${await streamScript()}; true`);
    await panel.evaluate(`(() => {
      const probe = { events: [], sockets: [] };
      const stream = ZelvoStream.createRealtimeStream({
        address: () => ${JSON.stringify(`${API_ORIGIN.replace(/^http/, 'ws')}/ws/chat?token=`)} + encodeURIComponent(ZelvoStream.tokenStore.get() ?? ''),
        openSocket: (address) => {
          const socket = new WebSocket(address);
          probe.sockets.push(socket);
          return socket;
        },
      });
      stream.subscribe((event) => probe.events.push(event));
      window.streamProbe = probe;
      return true;
    })()`);
    const probe = () => panel.evaluate<{ events: unknown[]; open: number; sockets: number }>(
      '({ events: streamProbe.events, open: streamProbe.sockets.filter((s) => s.readyState === WebSocket.OPEN).length, sockets: streamProbe.sockets.length })',
    );
    await waitFor('the first connection', async () => (await probe()).open === 1 || undefined);
    expect((await probe()).events).toEqual([]);

    await server!.close();
    server = undefined;
    await waitFor('the stream to notice', async () => (await probe()).open === 0 || undefined);
    await startChatServer();
    await waitFor('the stream to come back', async () => (await probe()).events.length > 0 || undefined);

    // A frame from the restarted server marks the point up to which everything has arrived.
    const userId = (server!.ctx.db.prepare('SELECT id FROM users WHERE email = ?').get(MEMBER.email) as { id: string }).id;
    server!.ctx.emit([userId], 'channel_updated', { channelId: 'after-restart' });
    await waitFor('a frame from the restarted server', async () => (await probe()).events.length > 1 || undefined);
    const after = await probe();
    expect(after.events).toEqual([
      { type: 'reconnected', data: null },
      { type: 'channel_updated', data: { channelId: 'after-restart' } },
    ]);
    expect(after.open).toBe(1);
  });

  it('ends the session on the next request once the server revokes the token, keeping only the silent sign-in marker', async () => {
    const token = await panel.evaluate<string>(`(() => {
      sessionStorage.setItem('zelvo_sso_probed', '1');
      sessionStorage.setItem('zelvo_other', 'x');
      localStorage.setItem('zelvo-v3-theme-v2', 'monokai');
      return localStorage.getItem('zelvo_token');
    })()`);
    const revoked = await fetch(`${API_ORIGIN}/auth/logout`, { method: 'POST', headers: { authorization: `Bearer ${token}` } });
    expect(revoked.status).toBe(200);

    // Opening the panel makes the client check the session with the server.
    await invoke(panel, 'toggle_panel');
    await waitFor('the panel to open', panelVisible);
    await findByRole(panel, 'heading', 'Sign in to Team Chat');
    expect(await pathname()).toBe('/login');
    expect(await panel.evaluate('({ local: { ...localStorage }, session: { ...sessionStorage } })')).toEqual({
      local: {},
      session: { zelvo_sso_probed: '1' },
    });
  });
});

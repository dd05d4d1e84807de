// The documents as the host serves them, the bridge that only they get, the
// command contract's errors and the theme shared between windows.
import { createServer, type Server } from 'node:http';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { EvaluationError, type PageSession } from '../lib/cdp.ts';
import { startDisplay, waitFor, type VirtualDisplay } from '../lib/display.ts';
import { invoke, launchHost, newProfile, type HostProfile, type RunningHost } from '../lib/host.ts';

let display: VirtualDisplay;
let profile: HostProfile;
let host: RunningHost;
let foreign: Server;
let foreignOrigin: string;
let served = 0;

beforeAll(async () => {
  display = await startDisplay();
  profile = newProfile(display.env);
  host = await launchHost(profile);
  // Signed out, the panel's first page leaves for the sign-in page (a full page load); let it land
  // there before the tests read the panel's document.
  const panel = await host.page('panel');
  await waitFor('the panel on the sign-in page', async () =>
    (await panel.evaluate<boolean>(`location.pathname === '/login' && document.readyState === 'complete'`)) || undefined,
  );
  foreign = createServer((_req, res) => {
    served += 1;
    res.setHeader('content-type', 'text/html');
    res.end('<!doctype html><title>Elsewhere</title><p>another site</p>');
  });
  await new Promise<void>((r) => foreign.listen(0, '127.0.0.1', r));
  const address = foreign.address();
  foreignOrigin = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
});
afterAll(async () => {
  await host?.stop();
  foreign?.close();
  profile?.remove();
  await display.stop();
});

async function navigate(page: PageSession, url: string): Promise<string | undefined> {
  const result = await page.send<{ errorText?: string }>('Page.navigate', { url });
  return result.errorText;
}

async function failureOf(call: Promise<unknown>): Promise<unknown> {
  try {
    await call;
  } catch (error) {
    return error instanceof EvaluationError ? error.value : error;
  }
  throw new Error('the call succeeded');
}

describe('served documents', () => {
  it('carry the content security policy, which blocks inline script', async () => {
    const panel = await host.page('panel');
    const policy = await panel.evaluate<string>(
      `document.head.firstElementChild.matches('meta[http-equiv="Content-Security-Policy"]') && document.head.firstElementChild.content`,
    );
    expect(policy).toContain("script-src 'self'");
    expect(policy).toContain('connect-src');
    const verdict = await panel.evaluate(`new Promise((resolve) => {
      document.addEventListener('securitypolicyviolation', (e) => resolve(e.violatedDirective), { once: true });
      const s = document.createElement('script');
      s.textContent = 'window.__inlineRan = true';
      document.head.appendChild(s);
      // A script let through runs as it is added; a refused one is reported by an event, however late.
      if (window.__inlineRan) resolve('ran');
      else setTimeout(() => resolve('silent'), 20000);
    })`);
    expect(verdict).toBe('script-src-elem');
    expect(await panel.evaluate('window.__inlineRan === true')).toBe(false);
  });

  it.each([
    ['zelvo://app/bubble', 'Zelvo Chat Bubble'],
    ['zelvo://app/monitor.html', 'Monitored'],
    ['zelvo://app/login', 'Zelvo Team Chat'],
    ['zelvo://app/chat/some-conversation', 'Zelvo Team Chat'],
  ])('answers %s with the document titled %s', async (url, title) => {
    const monitor = await host.page('monitor');
    expect(await navigate(monitor, url)).toBeUndefined();
    await waitFor(`${url} to load`, async () => (await monitor.evaluate('document.title')) === title || undefined);
  });

  it('misses cleanly on a file outside the table', async () => {
    const monitor = await host.page('monitor');
    expect(await navigate(monitor, 'zelvo://app/assets/not-built.js')).toMatch(/ERR_FILE_NOT_FOUND/);
    expect(await navigate(monitor, 'zelvo://app/monitor.html')).toBeUndefined();
    await waitFor('the monitor document', async () => (await monitor.evaluate('document.title')) === 'Monitored' || undefined);
  });
});

describe('the bridge', () => {
  it.each([
    ['resize_panel', { width: 500, height: 600, fromLeft: false, fromTop: true }, 'command resize_panel missing required key done'],
    ['set_unread', {}, 'command set_unread missing required key count'],
    ['set_unread', { count: 'three' }, 'invalid args `count` for command `set_unread`: invalid type: string "three", expected a non-negative 32-bit integer'],
    ['no_such_command', {}, 'command no_such_command not found'],
    ['window.set_position', { x: 0, y: 0 }, 'operation window.set_position is not permitted'],
    ['window.show', {}, 'operation window.show is not permitted'],
  ])('refuses %s %j with its exact message', async (command, args, message) => {
    expect(await failureOf(invoke(await host.page('bubble'), command, args))).toBe(message);
  });

  it('answers commands and permitted operations', async () => {
    const bubble = await host.page('bubble');
    expect(await invoke(bubble, 'device_label')).toMatch(/^.+ \(linux\)$/);
    expect(await invoke(bubble, 'set_unread', { count: 0 })).toBeNull();
    // The bubble window is docked (hidden) while the panel the signed-out client opened is shown.
    expect(await invoke(bubble, 'window.is_visible')).toBe((await bubble.evaluate('document.visibilityState')) === 'visible');
    expect(await invoke(bubble, 'app.version')).toBe('0.1.0');
  });

  it('never reaches a page of another origin: the window refuses to leave its own documents', async () => {
    const monitor = await host.page('monitor');
    await navigate(monitor, `${foreignOrigin}/`).catch(() => undefined);
    await new Promise((r) => setTimeout(r, 500));
    expect(await monitor.evaluate('location.href')).toBe('zelvo://app/monitor.html');
    expect(served).toBe(0);
    expect(await invoke(monitor, 'app.identifier')).toBe('com.zelvo.chat');
  });
});

describe('themes', () => {
  const themeOf = (page: PageSession) =>
    page.evaluate<{ theme: string | null; mode: string | null; logo: string | null }>(`({
      theme: document.documentElement.getAttribute('data-theme'),
      mode: document.documentElement.getAttribute('data-theme-mode'),
      logo: document.querySelector('img[alt="Zelvo"]')?.getAttribute('src') ?? null,
    })`);
  const bubbleAccent = (page: PageSession) =>
    page.evaluate<string>(`getComputedStyle(document.querySelector('button[aria-label]')).getPropertyValue('--bubble-accent').trim()`);

  it.each([
    ['monokai', { theme: 'monokai', mode: 'dark', logo: '/logo-light.png' }],
    ['not-a-theme', { theme: 'sapphire-glass', mode: 'light', logo: '/logo.png' }],
  ])('starts from a stored %s', async (stored, expected) => {
    const panel = await host.page('panel');
    await panel.evaluate(`localStorage.setItem('zelvo-v3-theme-v2', ${JSON.stringify(stored)})`);
    await panel.send('Page.reload');
    await waitFor('the panel to render', async () => (await themeOf(panel)).logo !== null || undefined);
    expect(await themeOf(panel)).toEqual(expected);
  });

  it('carries a change of the stored choice in another window over to the bubble’s accent', async () => {
    const panel = await host.page('panel');
    const bubble = await host.page('bubble');
    await panel.evaluate(`localStorage.setItem('zelvo-v3-theme-v2', 'vscode-dark')`);
    await waitFor('the bubble accent', async () => ((await bubbleAccent(bubble)) === '#0078d4') || undefined);
    await panel.evaluate(`localStorage.setItem('zelvo-v3-theme-v2', 'monokai')`);
    await waitFor('the bubble accent', async () => ((await bubbleAccent(bubble)) === '#a6e22e') || undefined);
  });
});

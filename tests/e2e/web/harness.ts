import { execFile, spawn, type ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { promisify } from 'node:util';
import { chromium, type Browser, type Page } from 'playwright-core';

// The browser-tab setting exactly as the README gives it: `scripts/web` (what
// `make web` starts) serving the built client on http://localhost:3001/ and the
// company web application stand-in on http://localhost:5173, with the server's
// default allowed origins and build settings. The harness adds only a fresh data
// folder (ZELVO_DATA) and reads the sign-in codes from the server's output, as a
// person does. A headless Chromium is the browser.

const repo = path.resolve(import.meta.dirname, '../../..');
const run = promisify(execFile);

/** The README's address, and where the client in a tab on localhost finds the web application. */
export const CLIENT_URL = 'http://localhost:3001';
export const WEB_APP_URL = 'http://localhost:5173';
const PORTS = [3001, 5173];
/** How long a start waits for another run (a developer's make run, another suite) to free the ports. */
const PORTS_WAIT_MS = 120_000;

function answers(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = net.connect(port, 'localhost');
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

async function portsFree(): Promise<void> {
  const deadline = Date.now() + PORTS_WAIT_MS;
  for (;;) {
    const busy = [];
    for (const port of PORTS) if (await answers(port)) busy.push(port);
    if (busy.length === 0) return;
    if (Date.now() > deadline) throw new Error(`port ${busy.join(' and ')} stayed in use: stop the chat server running there (make run, make web)`);
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
}

async function builtClient(): Promise<void> {
  if (fs.existsSync(path.join(repo, 'build/documents/index.html'))) return;
  await run('npm', ['run', 'build', '-w', 'documents'], { cwd: repo });
}

/**
 * Makes the tab look like the desktop host's panel to the client: the host
 * object is there before any script runs, and every command sent to it is
 * kept in `window.hostCommands` for the test to read.
 */
export async function standInForDesktopHost(tab: Page): Promise<void> {
  // A script text rather than a function: a transpiler's helpers would not exist in the page.
  await tab.addInitScript(`(() => {
    const commands = [];
    window.hostCommands = commands;
    window.__ZELVO_HOST__ = {
      invoke: async (command) => { commands.push(command); return null; },
      listen: async () => () => undefined,
      ready: Promise.resolve(),
    };
  })();`);
}

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/** The serious and critical accessibility violations axe finds on the tab's page. */
export async function seriousAccessibilityViolations(tab: Page): Promise<string[]> {
  await tab.addScriptTag({ content: axeSource });
  const violations = (await tab.evaluate('axe.run().then((result) => result.violations)')) as {
    id: string;
    impact: string;
    nodes: { target: string[] }[];
  }[];
  return violations
    .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
    .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
}

export interface WebSetting {
  /** Where the client's pages are served: the README's address (and the API's origin). */
  readonly clientUrl: string;
  /** The chat server's API, on the same origin. */
  readonly apiUrl: string;
  /** The company web application stand-in, where the client sends a signed-out tab. */
  readonly webAppUrl: string;
  /** The server's output, line by line (the sign-in codes and the request log among them). */
  readonly logs: string[];
  readonly browser: Browser;
  /**
   * The newest sign-in code the server printed for `email`; when that one was handed out
   * before, a newer one is waited for a moment (a code just asked for) before it is given again.
   */
  signInCode(email: string): Promise<string>;
  /** A fresh tab (its own session storage) of one browser profile. */
  newTab(): Promise<Page>;
  close(): Promise<void>;
}

/** Stops the server's process group (npm-less: scripts/web execs node), waiting for it to end. */
async function stop(server: ChildProcess): Promise<void> {
  if (server.exitCode !== null || server.signalCode !== null) return;
  const exited = new Promise((resolve) => server.once('exit', resolve));
  process.kill(-server.pid!, 'SIGTERM');
  await exited;
}

export async function startWebSetting(): Promise<WebSetting> {
  await Promise.all([builtClient(), portsFree()]);
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-web-e2e-'));
  const server = spawn(path.join(repo, 'scripts/web'), [], {
    cwd: repo,
    env: { ...process.env, ZELVO_DATA: dataDir },
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  });
  const logs: string[] = [];
  let partial = '';
  let errors = '';
  server.stderr!.on('data', (chunk: Buffer) => (errors += chunk.toString()));
  const ready = new Promise<void>((resolve, reject) => {
    server.stdout!.on('data', (chunk: Buffer) => {
      const lines = (partial + chunk.toString()).split('\n');
      partial = lines.pop()!;
      logs.push(...lines);
      if (lines.some((line) => line.startsWith(`Zelvo Chat in a browser tab: open ${CLIENT_URL}/`))) resolve();
    });
    server.once('exit', (code) => reject(new Error(`scripts/web exited with ${code} before it was ready:\n${logs.join('\n')}\n${errors}`)));
  });
  try {
    await ready;
  } catch (error) {
    fs.rmSync(dataDir, { recursive: true, force: true });
    throw error;
  }

  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
  });
  const context = await browser.newContext();
  const handedOut = new Set<number>();
  const codeLines = (email: string) =>
    logs.flatMap((line, index) => (line.startsWith(`Sign-in code for ${email}: `) ? [{ index, code: line.slice(line.lastIndexOf(' ') + 1) }] : []));
  // A code already handed out is handed out again only once no newer one has come for a moment.

  return {
    clientUrl: CLIENT_URL,
    apiUrl: CLIENT_URL,
    webAppUrl: WEB_APP_URL,
    logs,
    browser,
    async signInCode(email) {
      const deadline = Date.now() + 1500;
      for (;;) {
        const newest = codeLines(email).at(-1);
        const chosen = newest && (!handedOut.has(newest.index) || Date.now() > deadline) ? newest : undefined;
        if (chosen) {
          handedOut.add(chosen.index);
          return chosen.code;
        }
        if (Date.now() > deadline + 5000) throw new Error(`the server printed no sign-in code for ${email}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    },
    newTab: () => context.newPage(),
    async close() {
      await browser.close();
      await stop(server);
      fs.rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

import { execFile } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { promisify } from 'node:util';
import { chromium, type Browser, type Page } from 'playwright-core';
import { createServer, type DevServer } from '../../../devserver/src/server.ts';

// One web-mode setting: the documents built for this run's server ports and
// served from their own origin by a small static server, the local chat
// server with its web application stand-in, and a headless Chromium.

const repo = path.resolve(import.meta.dirname, '../../..');
const run = promisify(execFile);

const STATIC_TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

function listen(server: http.Server): Promise<string> {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    // 127.0.0.1 rather than localhost: a client served from `localhost`
    // looks for the web application on its fixed development port.
    server.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${(server.address() as AddressInfo).port}`));
  });
}

/** Serves `root` with the single-page fallback to index.html. */
function staticServer(root: string): http.Server {
  return http.createServer((request, response) => {
    const wanted = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname);
    const file = path.resolve(root, `.${wanted}`);
    const inside = file.startsWith(root + path.sep);
    const target = inside && fs.existsSync(file) && fs.statSync(file).isFile() ? file : path.join(root, 'index.html');
    response.writeHead(200, { 'content-type': STATIC_TYPES[path.extname(target)] ?? 'application/octet-stream', 'cache-control': 'no-store' });
    fs.createReadStream(target).pipe(response);
  });
}

async function freePort(): Promise<number> {
  const probe = http.createServer();
  await new Promise<void>((resolve) => probe.listen(0, 'localhost', resolve));
  const { port } = probe.address() as AddressInfo;
  await new Promise((resolve) => probe.close(resolve));
  return port;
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
  /** Where the client's pages are served. */
  readonly clientUrl: string;
  readonly server: DevServer;
  readonly logs: string[];
  readonly browser: Browser;
  /** The newest sign-in code the server issued for `email`. */
  signInCode(email: string): Promise<string>;
  /** A fresh tab (its own session storage) of one browser profile. */
  newTab(): Promise<Page>;
  close(): Promise<void>;
}

export async function startWebSetting(): Promise<WebSetting> {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-web-e2e-'));
  const documentsDir = path.join(work, 'documents');
  const statics = staticServer(documentsDir);
  const clientUrl = await listen(statics);

  const logs: string[] = [];
  const server = createServer({
    dataDir: path.join(work, 'data'),
    port: 0,
    host: 'localhost',
    testMode: true,
    libreOffice: null,
    corsOrigins: [clientUrl],
    webPort: await freePort(),
    log: (line) => logs.push(line),
  });
  await server.listen();

  await run(path.join(repo, 'node_modules/.bin/vite'), ['build', '--config', 'documents/vite.config.ts', '--outDir', documentsDir, '--logLevel', 'warn'], {
    cwd: repo,
    env: { ...process.env, ZELVO_API_ORIGIN: server.url, ZELVO_WEB_APP_ORIGIN: server.webUrl, ZELVO_PROJECTS_APP_ORIGIN: server.webUrl },
  });

  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
  });
  const context = await browser.newContext();

  return {
    clientUrl,
    server,
    logs,
    browser,
    async signInCode(email) {
      const response = await fetch(`${server.url}/test/sign-in-code?email=${encodeURIComponent(email)}`);
      if (!response.ok) throw new Error(`no sign-in code for ${email}: ${response.status}`);
      return ((await response.json()) as { code: string }).code;
    },
    newTab: () => context.newPage(),
    async close() {
      await browser.close();
      await server.close();
      await new Promise((resolve) => statics.close(resolve));
      fs.rmSync(work, { recursive: true, force: true });
    },
  };
}

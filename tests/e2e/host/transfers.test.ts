// Byte bodies from the documents: the page hands the host a blob: URL of its
// own, the web engine writes it into the host's spool and save_download moves
// it into Downloads. Downloads nobody announced are refused, and spool files
// do not outlive the document that opened them nor a run that ended.
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { hostname } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { PageSession } from '../lib/cdp.ts';
import { waitFor } from '../lib/display.ts';
import type { HostProfile } from '../lib/host.ts';
import { hostSuite } from '../lib/hostSuite.ts';

const SPOOL_PREFIX = '.zelvo-chat-spool-';

const suite = hostSuite();

/** A fresh user whose temporary folder is private to the test (or the given folder). */
function userWithTemp(temp?: string): HostProfile & { temp: string } {
  const profile = suite.user();
  const folder = temp ?? join(profile.home, 'tmp');
  mkdirSync(folder, { recursive: true });
  profile.env.TMPDIR = folder;
  return Object.assign(profile, { temp: folder });
}

const start = (profile: HostProfile, settled = true) => suite.launch(profile, settled);

const spoolFolders = (base: string) => (existsSync(base) ? readdirSync(base).filter((n) => n.startsWith(SPOOL_PREFIX)) : []);
/** The files in every spool folder under `base`, the lock of each run left out. */
const spooled = (base: string) =>
  spoolFolders(base).flatMap((folder) => readdirSync(join(base, folder)).filter((n) => n !== 'lock' && !n.startsWith('lock.')));

/** Every byte value, then a pattern, `size` bytes in all. */
const pattern = (size: number) => Buffer.from(Array.from({ length: size }, (_, i) => (i < 256 ? i : (i * 7) % 251)));
const patternInPage = (size: number) =>
  `(() => { const b = new Uint8Array(${size}); for (let i = 0; i < b.length; i++) b[i] = i < 256 ? i : (i * 7) % 251; return b; })()`;

function save(page: PageSession, size: number, name: string): Promise<string> {
  return page.evaluate<string>(
    `window.__ZELVO_HOST__.invokeBytes('save_download', ${patternInPage(size)}, { 'x-file-name': ${JSON.stringify(encodeURIComponent(name))} })`,
  );
}

describe('saving bytes through the web engine', () => {
  it('lands in Downloads with the bytes and name sent, through the spool, which is empty afterwards', async () => {
    const profile = userWithTemp();
    const panel = await (await start(profile)).page('panel');
    const downloads = join(profile.home, 'Downloads');

    const sizes = [0, 1, 40 * 1024 * 1024 + 3];
    const saved = await Promise.all(sizes.map((size, at) => save(panel, size, `body ${at}.bin`)));
    expect(saved).toEqual(sizes.map((_, at) => join(downloads, `body ${at}.bin`)));
    sizes.forEach((size, at) => expect(readFileSync(saved[at]!).equals(pattern(size))).toBe(true));
    expect(spoolFolders(profile.temp)).toHaveLength(1);
    expect(spooled(profile.temp)).toEqual([]);
  });

  it('refuses every download the page did not announce, from its own blobs or from elsewhere', async () => {
    const files: Server = createServer((_request, response) => {
      response.writeHead(200, { 'content-type': 'application/octet-stream' });
      response.end('not for the host');
    });
    await new Promise<void>((resolve) => files.listen(0, '127.0.0.1', resolve));
    const port = (files.address() as { port: number }).port;
    try {
      const profile = userWithTemp();
      const host = await start(profile);
      const downloads = join(profile.home, 'Downloads');
      const download = (page: PageSession, href: string) =>
        page.evaluate(`(() => { const a = document.createElement('a'); a.href = ${href}; a.download = 'x.bin'; a.click(); return true; })()`);
      const unannounced = [
        ['panel', `URL.createObjectURL(new Blob(['own blob, never announced']))`],
        ['panel', JSON.stringify(`http://127.0.0.1:${port}/file.bin`)],
        ['bubble', `URL.createObjectURL(new Blob(['from the bubble']))`],
        ['panel', `'data:application/octet-stream,inline'`],
      ] as const;
      for (const [label, href] of unannounced) await download(await host.page(label), href);
      // A save after them goes the same way; once it is in, the others were decided.
      const panel = await host.page('panel');
      await save(panel, 10, 'after.bin');
      expect(readdirSync(downloads)).toEqual(['after.bin']);
      expect(spooled(profile.temp)).toEqual([]);
    } finally {
      files.close();
    }
  });
});

describe('the spool', () => {
  it('drops the transfers of a document that goes away, and only then', async () => {
    const profile = userWithTemp();
    const panel = await (await start(profile)).page('panel');
    // The page announces a body and asks for the save, but its download never starts.
    await panel.evaluate(`(() => {
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = () => (HTMLAnchorElement.prototype.click = click);
      window.__stuck = 'waiting';
      window.__ZELVO_HOST__.invokeBytes('save_download', new Blob(['stuck']), { 'x-file-name': 'stuck.bin' })
        .then(() => (window.__stuck = 'answered'), () => (window.__stuck = 'failed'));
      return true;
    })()`);
    const [body] = await waitFor('the announced body in the spool', () => (spooled(profile.temp).length === 1 ? spooled(profile.temp) : undefined));
    // Route changes within the document keep it; a save made after them has passed the host.
    await panel.evaluate(`history.pushState(null, '', location.pathname + '?moved'), location.hash = 'moved', true`);
    expect(await save(panel, 5, 'meanwhile.bin')).toBe(join(profile.home, 'Downloads', 'meanwhile.bin'));
    expect(await panel.evaluate(`window.__stuck`)).toBe('waiting');
    expect(spooled(profile.temp)).toEqual([body]);

    await panel.evaluate('location.reload(), true');
    await waitFor('the spool to be emptied', () => spooled(profile.temp).length === 0 || undefined);
    await waitFor('the reloaded bridge', () =>
      panel.evaluate<boolean>(`!!window.__ZELVO_HOST__ && window.__ZELVO_HOST__.ready.then(() => true)`),
    );
    // The reloaded document saves as before.
    expect(await save(panel, 5, 'after reload.bin')).toBe(join(profile.home, 'Downloads', 'after reload.bin'));
  });

  it('removes what ended runs left at start, but not the spool of a run still going', async () => {
    const first = userWithTemp();
    await start(first, false);
    const [live] = spoolFolders(first.temp);
    expect(live).toBeDefined();

    // Left by runs that ended: with the lock of a process that is gone, and without a lock.
    for (const [folder, withLock] of [[`${SPOOL_PREFIX}ended1`, true], [`${SPOOL_PREFIX}ended2`, false]] as const) {
      mkdirSync(join(first.temp, folder));
      writeFileSync(join(first.temp, folder, 'transfer-abcdef'), 'partial');
      if (withLock) writeFileSync(join(first.temp, folder, 'lock'), `999999999\nzelvo-chat\n${hostname()}\n`);
    }
    // Not spool folders: left alone.
    mkdirSync(join(first.temp, 'zelvo-chat-spool-unrelated'));

    const second = userWithTemp(first.temp);
    await start(second, false);
    await waitFor('the leftovers to be removed', () => spoolFolders(first.temp).length === 2 || undefined);
    expect(spoolFolders(first.temp)).toContain(live);
    expect(existsSync(join(first.temp, 'zelvo-chat-spool-unrelated'))).toBe(true);
  });

  it('goes beside the Downloads folder when the temporary folder is in memory', async () => {
    const inMemory = join('/dev/shm', `zelvo-test-${process.pid}`);
    const profile = userWithTemp(inMemory);
    try {
      const panel = await (await start(profile)).page('panel');
      const downloads = join(profile.home, 'Downloads');
      expect(spoolFolders(downloads)).toHaveLength(1);
      expect(spoolFolders(inMemory)).toEqual([]);
      expect(await save(panel, 1000, 'big.bin')).toBe(join(downloads, 'big.bin'));
    } finally {
      rmSync(inMemory, { recursive: true, force: true });
    }
  });
});

import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import { once } from 'node:events';
import { setTimeout as delay } from 'node:timers/promises';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { LIBRARY_PAGE_SIZE } from '../src/chat/attachments.js';
import { DIEGO, HANA, MARCUS, PRIYA, SOFIA, startTestServer, type TestServer, type Json } from './support/server.js';

let t: TestServer;
let priya: string;
let marcus: string;
let hana: string;
let sofia: string;

beforeAll(async () => {
  t = await startTestServer();
  [priya, marcus, hana, sofia] = (await Promise.all([PRIYA, MARCUS, HANA, SOFIA].map((email) => t.signIn(email)))) as [string, string, string, string];
});
afterAll(() => t.close());

const WORD = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';

async function group(name: string, members: string[], token = priya): Promise<string> {
  const created = await t.call('POST', '/api/chat/channels', {
    token,
    body: { type: 'GROUP', name, memberIds: members.map((email) => t.userId(email)) },
  });
  return created.body.data.id;
}

async function sendFile(token: string, channelId: string, name: string, type: string, bytes: Buffer | string = 'x') {
  const uploaded = await t.upload('/api/chat/attachments/upload', token, { name, type, bytes });
  expect(uploaded.status).toBe(201);
  const sent = await t.call('POST', `/api/chat/channels/${channelId}/messages`, { token, body: { attachments: [uploaded.body.data] } });
  return { attachment: uploaded.body.data, message: sent.body.data };
}

describe('upload policy', () => {
  it.each([
    ['README', '', 'priya', 'text/plain'],
    ['notes.md', 'text/x-markdown', 'priya', 'text/markdown'],
    ['report.docx', 'application/zip', 'priya', WORD],
    ['photo.txt', 'image/png', 'priya', 'text/plain'],
    ['setup.exe', 'application/vnd.microsoft.portable-executable', 'sofia', 'application/vnd.microsoft.portable-executable'],
  ])('stores %s reported as "%s" for %s as %s', async (name, type, who, expected) => {
    const token = who === 'sofia' ? sofia : priya;
    const answer = await t.upload('/api/chat/attachments/upload', token, { name, type, bytes: 'content' });
    expect(answer.status).toBe(201);
    expect(answer.body.data).toMatchObject({ fileName: name, mimeType: expected, sizeBytes: 7 });
  });

  it.each([
    ['setup.exe', 'application/pdf'],
    ['.md', 'application/octet-stream'],
    ['page.html', 'text/html'],
  ])('refuses %s reported as %s for an ordinary user', async (name, type) => {
    const answer = await t.upload('/api/chat/attachments/upload', priya, { name, type, bytes: 'content' });
    expect(answer.status).toBe(415);
    expect(answer.body.error).toBe(
      `"${name}" isn't a supported file type. Allowed: PDF, Word, PowerPoint, Excel, CSV, JSON, TXT, Markdown, README or images.`,
    );
  });

  /** Invisible characters that can make a name read differently from what it is. */
  const HIDDEN = ['\u200e', '\u200f', '\u202a', '\u202b', '\u202c', '\u202d', '\u202e', '\u2066', '\u2067', '\u2068', '\u2069', '\u061c', '\u200b', '\u2060', '\ufeff'];
  const hex = (c: string) => `U+${c.codePointAt(0)!.toString(16).toUpperCase().padStart(4, '0')}`;
  it.each([
    ...HIDDEN.map((c) => [`${hex(c)} before the extension`, `notes${c}.pdf`, 'notes_.pdf']),
    ...HIDDEN.map((c) => [`${hex(c)} at the start`, `${c}notes.pdf`, '_notes.pdf']),
    ['an override that turns the extension around', 'invoice\u202efdp.pdf', 'invoice_fdp.pdf'],
    ['isolates around the stem', '\u2068quarterly\u2069\u2066.pdf', '_quarterly__.pdf'],
    ['joiners inside an emoji, which stay', 'team \u{1F469}\u200d\u{1F4BB}.pdf', 'team \u{1F469}\u200d\u{1F4BB}.pdf'],
    ['a right-to-left name without controls, which stays', '\u062a\u0642\u0631\u064a\u0631.pdf', '\u062a\u0642\u0631\u064a\u0631.pdf'],
  ])('stores a name with %s as %j', async (_label, name, stored) => {
    const answer = await t.upload('/api/chat/attachments/upload', priya, { name, type: 'application/pdf', bytes: '%PDF' });
    expect([answer.status, answer.body.data.fileName]).toEqual([201, stored]);
  });

  it('lists and serves a name sent with a right-to-left override with the override replaced', async () => {
    const channelId = await group('Disguised names', [MARCUS], hana);
    const { attachment, message } = await sendFile(hana, channelId, 'photo\u202egnp.pdf', 'application/pdf', '%PDF-1.4');
    expect([attachment.fileName, message.attachments[0].fileName]).toEqual(['photo_gnp.pdf', 'photo_gnp.pdf']);
    const listed = (await t.call('GET', '/api/chat/library?q=photo_gnp', { token: marcus })).body.data;
    expect(listed.map((item: Json) => item.fileName)).toEqual(['photo_gnp.pdf']);
    const download = await fetch(`${t.server.url}/api/chat/attachments/${attachment.id}/download`, { headers: { authorization: `Bearer ${marcus}` } });
    expect(download.headers.get('content-disposition')).toBe(`attachment; filename="photo_gnp.pdf"; filename*=UTF-8''photo_gnp.pdf`);
  });

  it('judges the type by the real extension, not the one an override shows', async () => {
    // Shown with the override, this name reads "invoiceexe.pdf"; it is an installer.
    const name = 'invoice\u202efdp.exe';
    const refused = await t.upload('/api/chat/attachments/upload', priya, { name, type: 'application/pdf', bytes: 'MZ' });
    expect([refused.status, refused.body.error]).toEqual([
      415,
      '"invoice_fdp.exe" isn\'t a supported file type. Allowed: PDF, Word, PowerPoint, Excel, CSV, JSON, TXT, Markdown, README or images.',
    ]);
    const allowed = await t.upload('/api/chat/attachments/upload', sofia, { name, type: 'application/pdf', bytes: 'MZ' });
    expect(allowed.body.data).toMatchObject({ fileName: 'invoice_fdp.exe', mimeType: 'application/vnd.microsoft.portable-executable' });
  });

  it('refuses a file over the role’s cap and keeps nothing of it', async () => {
    const before = fs.readdirSync(path.join(t.dataDir, 'files')).length;
    const answer = await t.upload('/api/chat/attachments/upload', priya, {
      name: 'big.pdf',
      type: 'application/pdf',
      bytes: Buffer.alloc(25 * 1024 * 1024 + 1),
    });
    expect(answer.status).toBe(413);
    expect(answer.body.error).toBe('"big.pdf" is over 25.0 MB — attachments are limited to 25.0 MB.');
    expect(fs.readdirSync(path.join(t.dataDir, 'files')).length).toBe(before);
    expect(fs.readdirSync(path.join(t.dataDir, 'tmp'))).toEqual([]);
  });

  it('survives a client that disconnects mid-upload and keeps no partial file', async () => {
    const { port } = new URL(t.server.url);
    const socket = net.connect(Number(port), 'localhost');
    await once(socket, 'connect');
    const boundary = 'cut-off-upload';
    socket.write(
      [
        'POST /api/chat/attachments/upload HTTP/1.1',
        'Host: localhost',
        `Authorization: Bearer ${priya}`,
        `Content-Type: multipart/form-data; boundary=${boundary}`,
        'Content-Length: 5000000',
        '',
        `--${boundary}`,
        'Content-Disposition: form-data; name="file"; filename="cut.pdf"',
        'Content-Type: application/pdf',
        '',
        'x'.repeat(200_000),
      ].join('\r\n'),
    );
    await delay(100);
    socket.destroy();
    await expect.poll(() => fs.readdirSync(path.join(t.dataDir, 'tmp'))).toEqual([]);
    expect((await t.call('GET', '/api/chat/library?q=cut.pdf', { token: priya })).body.data).toEqual([]);
    expect(t.server.ctx.db.prepare("SELECT COUNT(*) AS n FROM attachments WHERE file_name = 'cut.pdf'").get()).toEqual({ n: 0 });
  });

  it('stores files under generated names, never the client’s', async () => {
    const answer = await t.upload('/api/chat/attachments/upload', priya, {
      name: '../../secrets/token.key.pdf',
      type: 'application/pdf',
      bytes: '%PDF-1.4',
    });
    expect(answer.body.data.fileName).toBe('token.key.pdf');
    const stored = path.basename(new URL(answer.body.data.fileUrl).pathname);
    expect(stored).toMatch(/^[a-f0-9]{32}\.pdf$/);
    const onDisk = fs.readdirSync(path.join(t.dataDir, 'files'));
    expect(onDisk).toContain(stored);
    expect(onDisk.every((name) => /^[a-f0-9]{32}\.[a-z0-9]+$/.test(name))).toBe(true);
  });

  it.each([
    ['a picture that is too large', { name: 'big.png', type: 'image/png', bytes: Buffer.alloc(5 * 1024 * 1024 + 1) }, 413, 'Photos can be up to 5 MB.'],
    ['a document', { name: 'cv.pdf', type: 'application/pdf', bytes: 'x' }, 415, 'Use a PNG, JPEG, WebP or GIF image.'],
  ])('refuses %s as a group photo', async (_label, file, status, message) => {
    const channelId = await group('Photo rules', [MARCUS]);
    const answer = await t.upload(`/api/chat/channels/${channelId}/avatar`, priya, file);
    expect([answer.status, answer.body.error]).toEqual([status, message]);
  });
});

describe('download and preview', () => {
  it('downloads the bytes under the original name, only for members', async () => {
    const channelId = await group('Downloads', [MARCUS]);
    const { attachment } = await sendFile(priya, channelId, 'Résumé final.pdf', 'application/pdf', '%PDF-1.4 demo');
    const download = await fetch(`${t.server.url}/api/chat/attachments/${attachment.id}/download`, {
      headers: { authorization: `Bearer ${marcus}` },
    });
    expect(download.status).toBe(200);
    expect(await download.text()).toBe('%PDF-1.4 demo');
    expect(download.headers.get('content-disposition')).toContain("filename*=UTF-8''R%C3%A9sum%C3%A9%20final.pdf");
    expect((await t.call('GET', `/api/chat/attachments/${attachment.id}/download`, { token: hana })).status).toBe(404);

    const preview = await fetch(`${t.server.url}/api/chat/attachments/${attachment.id}/preview`, {
      headers: { authorization: `Bearer ${marcus}` },
    });
    expect([preview.status, preview.headers.get('content-type'), await preview.text()]).toEqual([200, 'application/pdf', '%PDF-1.4 demo']);
  });

  it.each([
    ['deck.pptx', 'application/vnd.openxmlformats-officedocument.presentationml.presentation'],
    ['photo.png', 'image/png'],
  ])('answers 404 without an error text for a preview of %s when none can be made', async (name, type) => {
    const channelId = await group(`Preview ${name}`, [MARCUS]);
    const { attachment } = await sendFile(priya, channelId, name, type);
    const preview = await t.call('GET', `/api/chat/attachments/${attachment.id}/preview`, { token: priya });
    expect(preview.status).toBe(404);
    expect(preview.body.error).toBeUndefined();
  });
});

describe('library', () => {
  it('lists only what the user may see, newest first, with kind and name filters', async () => {
    const shared = await group('Library shared', [MARCUS]);
    await sendFile(marcus, shared, 'chart_100%.png', 'image/png');
    await sendFile(marcus, shared, 'plan.pdf', 'application/pdf');
    const secret = await group('Library secret', [DIEGO], hana);
    await sendFile(hana, secret, 'hana-only.pdf', 'application/pdf');
    const own = await t.upload('/api/chat/library/upload', marcus, { name: 'draft.md', type: 'text/markdown', bytes: '# x' });
    expect(own.body.data).toMatchObject({ channelId: null, sharedBy: { id: t.userId(MARCUS), fullName: 'Marcus Lee' } });

    const names = async (token: string, query = '') =>
      ((await t.call('GET', `/api/chat/library${query}`, { token })).body.data as Json[]).map((item) => item.fileName);
    const priyaSees = await names(priya);
    expect(priyaSees.slice(0, 2)).toEqual(['plan.pdf', 'chart_100%.png']);
    expect(priyaSees).not.toContain('hana-only.pdf');
    expect(priyaSees).not.toContain('draft.md');
    expect((await names(marcus)).slice(0, 3)).toEqual(['draft.md', 'plan.pdf', 'chart_100%.png']);

    expect(await names(priya, '?kind=image&q=chart')).toEqual(['chart_100%.png']);
    expect(await names(priya, '?kind=file&q=chart')).toEqual([]);
    // Wildcards in the search are taken literally.
    expect(await names(priya, `?q=${encodeURIComponent('100%')}`)).toEqual(['chart_100%.png']);
    expect(await names(priya, `?q=${encodeURIComponent('_')}`)).toEqual(['chart_100%.png']);
  });

  it('pages with the createdAt cursor and hasMore, without gaps or repeats', async () => {
    const channelId = await group('Library paging', [DIEGO], hana);
    const total = LIBRARY_PAGE_SIZE + 5;
    for (let n = 0; n < total; n++) await sendFile(hana, channelId, `page-item-${n}.txt`, 'text/plain');
    const seen: string[] = [];
    let query = '?q=page-item';
    for (;;) {
      const page = await t.call('GET', `/api/chat/library${query}`, { token: hana });
      seen.push(...page.body.data.map((item: Json) => item.fileName));
      if (!page.body.meta.hasMore) break;
      query = `?q=page-item&before=${encodeURIComponent(page.body.data.at(-1).createdAt)}`;
    }
    expect(seen).toEqual(Array.from({ length: total }, (_, n) => `page-item-${total - 1 - n}.txt`));
  });

  it('shares into up to 20 of the user’s conversations and refuses more or foreign ones', async () => {
    const upload = await t.upload('/api/chat/library/upload', priya, { name: 'brief.pdf', type: 'application/pdf', bytes: '%PDF' });
    const targets = [await group('Share one', [MARCUS]), await group('Share two', [HANA])];
    const shared = await t.call('POST', `/api/chat/attachments/${upload.body.data.id}/share`, {
      token: priya,
      body: { channelIds: targets, body: '  have a look  ' },
    });
    expect(shared.status).toBe(200);
    expect(shared.body.data.sent.map((s: Json) => s.channelId)).toEqual(targets);
    const message = (await t.call('GET', `/api/chat/channels/${targets[1]}/messages`, { token: hana })).body.data.at(-1);
    expect(message).toMatchObject({ body: 'have a look', attachments: [expect.objectContaining({ fileName: 'brief.pdf' })] });
    // Once shared it is no longer an unshared upload; both conversations list it.
    const items = (await t.call('GET', '/api/chat/library?q=brief', { token: priya })).body.data;
    expect(items.map((i: Json) => i.channelId).sort()).toEqual([...targets].sort());

    const tooMany = await t.call('POST', `/api/chat/attachments/${upload.body.data.id}/share`, {
      token: priya,
      body: { channelIds: Array.from({ length: 21 }, (_, n) => `channel-${n}`) },
    });
    expect([tooMany.status, tooMany.body.error]).toEqual([400, 'channelIds can hold at most 20 entries.']);
    const foreign = await group('Not Priya', [HANA], marcus);
    const refused = await t.call('POST', `/api/chat/attachments/${upload.body.data.id}/share`, {
      token: priya,
      body: { channelIds: [targets[0], foreign] },
    });
    expect(refused.status).toBe(404);
  });

  it('deletes a file everywhere for its uploader, refuses others, and updates the messages', async () => {
    const a = await group('Delete A', [MARCUS]);
    const b = await group('Delete B', [MARCUS]);
    const { attachment, message } = await sendFile(priya, a, 'to-delete.pdf', 'application/pdf');
    await t.call('POST', `/api/chat/attachments/${attachment.id}/share`, { token: priya, body: { channelIds: [b] } });
    await t.call('PATCH', `/api/chat/messages/${message.id}`, { token: priya, body: { body: 'keep this text' } });

    expect((await t.call('DELETE', `/api/chat/attachments/${attachment.id}`, { token: marcus })).status).toBe(403);
    expect((await t.call('DELETE', `/api/chat/attachments/${attachment.id}`, { token: priya })).status).toBe(200);

    expect((await t.call('GET', '/api/chat/library?q=to-delete', { token: marcus })).body.data).toEqual([]);
    const inA = (await t.call('GET', `/api/chat/channels/${a}/messages`, { token: marcus })).body.data;
    const inB = (await t.call('GET', `/api/chat/channels/${b}/messages`, { token: marcus })).body.data;
    expect(inA).toEqual([expect.objectContaining({ body: 'keep this text', attachments: [] })]);
    expect(inB).toEqual([]); // the share message had nothing else, so it went too
    expect((await fetch(attachment.fileUrl)).status).toBe(404);
  });

  it('removes only the deleter’s own shares and keeps the file out of their Library, unless a super admin deletes someone else’s', async () => {
    const both = await group('Shares both', [MARCUS, SOFIA]);
    const marcusOnly = await group('Shares Marcus', [SOFIA], marcus);
    const files = (token: string) => t.call('GET', '/api/chat/library?q=shared-plan', { token }).then((answer) => answer.body.data as Json[]);
    const sharers = (items: Json[]) => items.map((item) => `${item.sharedBy.fullName}@${item.channelId}`).sort();

    // Priya sends the file to the common group; Marcus passes it on to his own group.
    const { attachment } = await sendFile(priya, both, 'shared-plan.pdf', 'application/pdf');
    const marcusCopy = (await files(marcus)).find((item) => item.channelId === both)!;
    await t.call('POST', `/api/chat/attachments/${marcusCopy.id}/share`, { token: marcus, body: { channelIds: [marcusOnly, both] } });
    expect(await files(marcus)).toHaveLength(3);

    // The uploader's delete takes her share only; Marcus's re-shares stay, and her Library no longer lists the file.
    expect((await t.call('DELETE', `/api/chat/attachments/${attachment.id}`, { token: priya })).status).toBe(200);
    expect(sharers(await files(marcus))).toEqual([`Marcus Lee@${both}`, `Marcus Lee@${marcusOnly}`].sort());
    expect(await files(priya)).toEqual([]);
    const stillStored = (await files(marcus))[0]!.fileUrl;
    expect((await fetch(stillStored)).status).toBe(200);

    // A later share of the same file shows again.
    await t.call('POST', `/api/chat/attachments/${(await files(marcus))[0]!.id}/share`, { token: marcus, body: { channelIds: [both] } });
    expect(sharers(await files(priya))).toEqual([`Marcus Lee@${both}`]);

    // A super admin removes someone else's file from everywhere.
    const inMarcusGroup = (await files(sofia)).find((item) => item.channelId === marcusOnly)!;
    expect((await t.call('DELETE', `/api/chat/attachments/${inMarcusGroup.id}`, { token: sofia })).status).toBe(200);
    expect([await files(marcus), await files(priya), await files(sofia)]).toEqual([[], [], []]);
    expect((await fetch(stillStored)).status).toBe(404);
  });
});

describe('slide deck previews with an office suite', () => {
  it('converts a deck once, in the data folder, and serves the PDF to every later request', async () => {
    // A stand-in for the office suite: writes "<input name>.pdf" into --outdir and counts its runs.
    const bin = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-office-'));
    const script = path.join(bin, 'office');
    const runs = path.join(bin, 'runs');
    fs.writeFileSync(
      script,
      `#!/bin/sh
while [ $# -gt 1 ]; do
  if [ "$1" = "--outdir" ]; then out="$2"; fi
  if [ "$1" = "--convert-to" ] && [ "$2" != "pdf" ]; then exit 3; fi
  shift
done
name=$(basename "$1"); name=\${name%.*}
printf '%%PDF-1.4 converted' > "$out/$name.pdf"
echo run >> "${runs}"
`,
      { mode: 0o755 },
    );
    const office = await startTestServer({ libreOffice: script });
    try {
      const token = await office.signIn(PRIYA);
      const channelId = (
        await office.call('POST', '/api/chat/channels', { token, body: { type: 'GROUP', name: 'Decks', memberIds: [office.userId(MARCUS)] } })
      ).body.data.id;
      const uploaded = await office.upload('/api/chat/attachments/upload', token, {
        name: 'Quarterly review.pptx',
        type: 'application/vnd.openxmlformats-officedocument.presentationml.presentation',
        bytes: 'PK fake deck',
      });
      await office.call('POST', `/api/chat/channels/${channelId}/messages`, { token, body: { attachments: [uploaded.body.data] } });
      const preview = () =>
        fetch(`${office.server.url}/api/chat/attachments/${uploaded.body.data.id}/preview`, { headers: { authorization: `Bearer ${token}` } });
      const [first, second] = await Promise.all([preview(), preview()]);
      const third = await preview();
      for (const answer of [first, second, third]) {
        expect([answer.status, answer.headers.get('content-type'), await answer.text()]).toEqual([200, 'application/pdf', '%PDF-1.4 converted']);
      }
      expect(first.headers.get('content-disposition')).toContain('Quarterly%20review.pdf');
      expect(fs.readFileSync(runs, 'utf8').trim().split('\n')).toHaveLength(1);
    } finally {
      await office.close();
      fs.rmSync(bin, { recursive: true, force: true });
    }
  });
});

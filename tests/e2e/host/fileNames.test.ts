// A file name that tries to hide its extension behind a right-to-left
// override, from another user to the desktop host: shown with its real
// extension last, and saved without the override — by the chat server's
// cleaning on the way in and by the host's on the way to the disk. A name
// ending in dots and spaces is asked about as it is saved, and no saved
// launcher, script or program can be executed. A link whose host could pass
// for another shows the host's ASCII form, and no user:password@.
import fs from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startChatInHost, type ChatInHost } from '../lib/chatInHost.ts';
import { waitFor } from '../lib/display.ts';
import { openConversation } from '../lib/chatPage.ts';
import { click, findByRole } from '../lib/screen.ts';

const RLO = '\u202E';

describe('a file name with a right-to-left override', () => {
  let chat: ChatInHost;

  beforeAll(async () => {
    chat = await startChatInHost('priya@lumen.example');
  });
  afterAll(async () => {
    await chat?.stop();
  });

  it('reaches the timeline with its real extension last and is saved under that name', async () => {
    const marcus = await chat.signIn('marcus@lumen.example');
    const channels = await marcus.call<{ id: string; type: string; members: { fullName: string }[] }[]>('GET', '/api/chat/channels');
    const direct = channels.find((channel) => channel.type === 'DIRECT' && channel.members.some((member) => member.fullName === 'Priya Nair'))!;
    const form = new FormData();
    // Shown raw, this reads "reporttxt.pdf".
    form.append('file', new Blob(['quarterly figures\n'], { type: 'text/plain' }), `report${RLO}fdp.txt`);
    const upload = await fetch(`${chat.server.url}/api/chat/attachments/upload`, { method: 'POST', headers: { authorization: `Bearer ${marcus.token}` }, body: form });
    expect(upload.status).toBe(201);
    const { data: attachment } = (await upload.json()) as { data: unknown };
    await marcus.call('POST', `/api/chat/channels/${direct.id}/messages`, { attachments: [attachment] });

    await openConversation(chat.panel, 'Marcus Lee');
    const file = await findByRole(chat.panel, 'button', /^report_fdp\.txt/);
    expect(file.name).not.toContain(RLO);

    await click(file);
    await click(await findByRole(chat.panel, 'button', 'Download'));
    await findByRole(chat.panel, 'alertdialog', 'Download complete');
    const downloads = path.join(chat.profile.home, 'Downloads');
    expect(fs.readdirSync(downloads)).toContain('report_fdp.txt');
    await click(await findByRole(chat.panel, 'button', 'Close'));
  });

  it('asks about a name ending in dots and spaces as it is saved, and saves it without an execute bit', async () => {
    const marcus = await chat.signIn('marcus@lumen.example');
    const channels = await marcus.call<{ id: string; type: string; members: { fullName: string }[] }[]>('GET', '/api/chat/channels');
    const direct = channels.find((channel) => channel.type === 'DIRECT' && channel.members.some((member) => member.fullName === 'Priya Nair'))!;
    const form = new FormData();
    form.append('file', new Blob(['#!/bin/sh\necho hello\n'], { type: 'text/plain' }), 'setup.txt');
    const upload = await fetch(`${chat.server.url}/api/chat/attachments/upload`, { method: 'POST', headers: { authorization: `Bearer ${marcus.token}` }, body: form });
    expect(upload.status).toBe(201);
    const { data: attachment } = (await upload.json()) as { data: { id: string } };
    // A name as stored before the server cleaned names on the way in.
    chat.server.ctx.db.prepare('UPDATE attachments SET file_name = ? WHERE id = ?').run('setup.exe. .', attachment.id);
    await marcus.call('POST', `/api/chat/channels/${direct.id}/messages`, { attachments: [attachment] });

    await openConversation(chat.panel, 'Marcus Lee');
    await click(await findByRole(chat.panel, 'button', /^setup\.exe/));
    await findByRole(chat.panel, 'alertdialog', 'Download this file?');
    const asked = await chat.panel.evaluate<string>('document.querySelector("dialog p").textContent');
    const shown = /^"\u2068(.*)\u2069"/.exec(asked)?.[1];
    expect(shown).toBe('setup.exe');
    await click(await findByRole(chat.panel, 'button', 'Download'));
    await findByRole(chat.panel, 'alertdialog', 'Download complete');
    const told = await chat.panel.evaluate<string>('document.querySelector("dialog p").textContent');
    const saved = /^Saved to \u2068(.*)\u2069$/.exec(told)![1]!;
    expect(saved).toBe(path.join(chat.profile.home, 'Downloads', shown!));
    expect(fs.readFileSync(saved, 'utf8')).toBe('#!/bin/sh\necho hello\n');
    expect(fs.statSync(saved).mode & 0o111).toBe(0);
    // Showing it in its folder is all that is offered with the saved file.
    expect(await chat.panel.evaluate<string[]>('Array.from(document.querySelectorAll("dialog button"), (button) => button.textContent)')).toEqual(['Close', 'Show in folder']);
    await click(await findByRole(chat.panel, 'button', 'Close'));

    // Launchers and scripts handed to the host directly get no execute bit either.
    for (const name of ['tool.AppImage', 'launcher.desktop', 'install.sh']) {
      const direct = await chat.panel.evaluate<string>(
        `window.__ZELVO_HOST__.invokeBytes('save_download', new Blob(['#!/bin/sh\\n']), { 'x-file-name': ${JSON.stringify(encodeURIComponent(`${name}. `))} })`,
      );
      expect(direct).toBe(path.join(chat.profile.home, 'Downloads', name));
      expect(fs.statSync(direct).mode & 0o711).toBe(0o600);
    }
  });

  it('shows a look-alike host in its ASCII form and no user:password@, as the link goes', async () => {
    const marcus = await chat.signIn('marcus@lumen.example');
    const channels = await marcus.call<{ id: string; type: string; members: { fullName: string }[] }[]>('GET', '/api/chat/channels');
    const direct = channels.find((channel) => channel.type === 'DIRECT' && channel.members.some((member) => member.fullName === 'Priya Nair'))!;
    await marcus.call('POST', `/api/chat/channels/${direct.id}/messages`, {
      body: 'Sign in at https://аррӏе.com/login, the wiki at https://ada:s3cret@intranet.example/wiki or https://bücher.de/',
    });
    await openConversation(chat.panel, 'Marcus Lee');
    const links = await waitFor('the links', async () => {
      const found = await chat.panel.evaluate<[string, string][]>(
        'Array.from(document.querySelectorAll(\'main a[href^="https://"]\'), (link) => [link.textContent, link.href]).slice(-3)',
      );
      return found.some(([text]) => text.includes('xn--')) ? found : undefined;
    });
    expect(links).toEqual([
      ['https://xn--80ak6aa92e.com/login', 'https://xn--80ak6aa92e.com/login'],
      ['https://intranet.example/wiki', 'https://intranet.example/wiki'],
      ['https://bücher.de/', 'https://xn--bcher-kva.de/'],
    ]);
  });

  it('is cleaned by the host itself when a page hands it such a name', async () => {
    const saved = await chat.panel.evaluate<string>(
      `window.__ZELVO_HOST__.invokeBytes('save_download', new Blob(['x']), { 'x-file-name': encodeURIComponent('photo${RLO}gnp.js') })`,
    );
    expect(path.basename(saved)).toBe('photo_gnp.js');
    await waitFor('the saved file', () => fs.existsSync(saved) || undefined);
  });
});

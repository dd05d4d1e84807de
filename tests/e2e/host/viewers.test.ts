// Attachments opened and saved in the desktop host: the seeded picture in the
// photo viewer, the seeded two-page PDF in the document viewer paged with a
// real X key, and a file saved into Downloads under its cleaned name.
import fs from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openConversation as openInPanel } from '../lib/chatPage.ts';
import { startChatInHost, type ChatInHost } from '../lib/chatInHost.ts';
import { screenshot, sleep, waitFor } from '../lib/display.ts';
import { click, findByRole } from '../lib/screen.ts';

const artifacts = path.resolve(import.meta.dirname, '../../artifacts');

describe('attachments in the desktop host', () => {
  let chat: ChatInHost;

  /** Opens the conversation named `name` with its thread in view (from the drawer in the narrow panel). */
  const openConversation = (name: string) => openInPanel(chat.panel, name);
  const dialogGone = (label: string) =>
    waitFor(`"${label}" to close`, () => chat.panel.evaluate<boolean>(`![...document.querySelectorAll('dialog')].some((dialog) => dialog.getAttribute('aria-label') === ${JSON.stringify(label)})`));
  /** The document viewer's canvas for `page` of 2 is in place (it is put there once drawn); read from the page, where the canvas lands at once. */
  const pageShown = (page: number) =>
    waitFor(`page ${page} drawn`, () => chat.panel.evaluate<boolean>(`document.querySelector('dialog canvas[role="img"][aria-label="Page ${page} of 2"]') !== null`), 60_000);
  /** A screenshot once the window has painted what the page now shows (the viewers fade in). */
  const shoot = async (name: string) => {
    await chat.panel.evaluate('new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))))');
    await sleep(600);
    fs.mkdirSync(artifacts, { recursive: true });
    screenshot(chat.display.env, path.join(artifacts, name));
  };

  // A display, the host and a signed-in chat page: slow on a busy machine.
  beforeAll(async () => {
    chat = await startChatInHost('priya@lumen.example');
  }, 120_000);
  afterAll(async () => {
    await chat?.stop();
  });

  it('opens a picture in the photo viewer and closes it with Escape', async () => {
    await openConversation('Product Team');
    // The timeline settles once its picture is in: the layout no longer moves under the click.
    await waitFor('the picture in the timeline', () =>
      chat.panel.evaluate<boolean>('[...document.querySelectorAll("[aria-label^=\'View photo\'] img")].some((picture) => picture.complete && picture.naturalWidth > 0)'),
    );
    await click(await findByRole(chat.panel, 'button', 'View photo sign-in-mockup.png'));
    await findByRole(chat.panel, 'dialog', 'Photo 1 of 1');
    const size = await waitFor('the picture to load', () =>
      chat.panel.evaluate<[number, number] | undefined>(`(() => {
        const picture = document.querySelector('dialog img');
        return picture && picture.complete && picture.naturalWidth > 0 ? [picture.naturalWidth, picture.naturalHeight] : undefined;
      })()`),
    );
    expect(size).toEqual([320, 200]);
    expect(await chat.panel.evaluate('document.querySelector("dialog").innerText')).toContain('Hana Sato · ');
    await shoot('photo-viewer.png');
    chat.typeIntoPanel('', 'Escape');
    await dialogGone('Photo 1 of 1');
  });

  it('opens the two-page PDF in the document viewer and pages forward with the arrow key', async () => {
    await openConversation('General');
    await click(await findByRole(chat.panel, 'button', /^Q3 Roadmap\.pdf/));
    await findByRole(chat.panel, 'dialog', 'Q3 Roadmap.pdf viewer');
    await pageShown(1);
    expect(await chat.panelText()).toContain('Page 1 / 2');
    // Something was drawn: the page's text leaves dark pixels on the white page.
    const inked = `(() => {
      const canvas = document.querySelector('dialog canvas');
      const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      let dark = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] < 100 && data[i + 3] > 0) dark += 1;
      return dark;
    })()`;
    await waitFor('ink on page 1', async () => ((await chat.panel.evaluate<number>(inked)) > 100 ? true : undefined));
    await shoot('document-viewer.png');

    chat.typeIntoPanel('', 'Right');
    await pageShown(2);
    expect(await chat.panelText()).toContain('Page 2 / 2');
    expect(await chat.panel.evaluate('document.querySelector(\'dialog button[aria-label="Next page"]\').disabled')).toBe(true);
    await waitFor('ink on page 2', async () => ((await chat.panel.evaluate<number>(inked)) > 100 ? true : undefined));
    chat.typeIntoPanel('', 'Escape');
    await dialogGone('Q3 Roadmap.pdf viewer');
  });

  it('saves a file into Downloads under its cleaned name and says where', async () => {
    const marcus = await chat.signIn('marcus@lumen.example');
    const channels = await marcus.call<{ id: string; type: string; members: { fullName: string }[] }[]>('GET', '/api/chat/channels');
    const direct = channels.find((channel) => channel.type === 'DIRECT' && channel.members.some((member) => member.fullName === 'Priya Nair'))!;
    const name = 'notes: draft?.md';
    const text = '# Notes\n\nSaved through the host.\n';
    const form = new FormData();
    form.append('file', new Blob([text], { type: 'text/markdown' }), name);
    const upload = await fetch(`${chat.server.url}/api/chat/attachments/upload`, { method: 'POST', headers: { authorization: `Bearer ${marcus.token}` }, body: form });
    expect(upload.status).toBe(201);
    const { data: attachment } = (await upload.json()) as { data: unknown };
    await marcus.call('POST', `/api/chat/channels/${direct.id}/messages`, { attachments: [attachment] });

    await openConversation('Marcus Lee');
    await click(await findByRole(chat.panel, 'button', new RegExp(`^${name.replace(/[?.]/g, '\\$&')}`)));
    const ask = await findByRole(chat.panel, 'alertdialog', 'Download this file?');
    expect(ask.name).toBe('Download this file?');
    await click(await findByRole(chat.panel, 'button', 'Download'));
    await findByRole(chat.panel, 'alertdialog', 'Download complete');
    const saved = path.join(chat.profile.home, 'Downloads', 'notes_ draft_.md');
    const message = await chat.panel.evaluate<string>('document.querySelector("dialog p").textContent');
    expect(message).toBe(`Saved to \u2068${saved}\u2069`);
    expect(fs.readFileSync(saved, 'utf8')).toBe(text);
    await shoot('download-complete.png');
    await click(await findByRole(chat.panel, 'button', 'Close'));
    await dialogGone('Download complete');
  });
});

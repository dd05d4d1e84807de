import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { DialogProvider } from '../../core/dialogs/DialogProvider';
import { tokenStore } from '../../core/session/tokenStore';
import { FakeXhr, lastRequest } from '../../core/transport/testing';
import { makeAttachment } from '../testing';
import type { FileRecord } from './attachmentKinds';
import DocumentViewer from './DocumentViewer';
import { PhotoViewer, type Photo } from './PhotoViewer';

// The PDF renderer stands in as a document of a chosen page count whose
// drawings always succeed; the viewer's behaviour around it is what is tested.
const drawn: number[] = [];
vi.mock('./pdfRenderer', () => ({
  isCancelled: () => false,
  openDocument: (bytes: ArrayBuffer) => ({
    opened: Promise.resolve({
      pageCount: Number(new TextDecoder().decode(bytes)),
      pageSize: async () => ({ width: 600, height: 800 }),
      draw: (page: number) => {
        drawn.push(page);
        return { done: Promise.resolve(), cancel: () => undefined };
      },
      destroy: () => undefined,
    }),
    cancel: () => undefined,
  }),
}));

const photo = (id: string): Photo => ({ id, src: `http://files.test/${id}.webp`, alt: `${id}.png`, caption: `Grace Hopper · 10:1${id.length}` });

function Gallery({ photos, start }: { photos: Photo[]; start: number }) {
  const [index, setIndex] = useState<number | null>(start);
  return (
    <>
      <button type="button">Opener</button>
      <output aria-label="index">{String(index)}</output>
      <PhotoViewer photos={photos} index={index} onIndex={setIndex} />
    </>
  );
}

const index = () => screen.getByLabelText('index').textContent;
const key = (name: string) => fireEvent.keyDown(window, { key: name });

describe('photo viewer', () => {
  it('shows one photo without counter or neighbours', () => {
    render(<Gallery photos={[photo('a')]} start={0} />);
    const viewer = screen.getByRole('dialog', { name: 'Photo 1 of 1' });
    expect(within(viewer).queryByText(/\//)).toBeNull();
    expect(within(viewer).queryByRole('button', { name: 'Previous photo' })).toBeNull();
    expect(within(viewer).queryByRole('button', { name: 'Next photo' })).toBeNull();
    expect(within(viewer).getByText('Grace Hopper · 10:11')).toBeInTheDocument();
  });

  it('walks the gallery with the keys and the side buttons, stopping at both ends', async () => {
    render(<Gallery photos={[photo('a'), photo('bb'), photo('ccc')]} start={1} />);
    expect(screen.getByRole('dialog', { name: 'Photo 2 of 3' })).toHaveTextContent('2 / 3');
    key('ArrowRight');
    expect(index()).toBe('2');
    expect(screen.queryByRole('button', { name: 'Next photo' })).toBeNull();
    key('ArrowRight');
    expect(index()).toBe('2');
    await userEvent.click(screen.getByRole('button', { name: 'Previous photo' }));
    key('ArrowLeft');
    expect(index()).toBe('0');
    expect(screen.queryByRole('button', { name: 'Previous photo' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Next photo' })).toHaveAttribute('title', 'Next');
  });

  it('zooms with + and - up to 4 and back to the fit, and other keys pass', () => {
    render(<Gallery photos={[photo('a')]} start={0} />);
    const zoomIn = screen.getByRole('button', { name: 'Zoom in' });
    const zoomOut = screen.getByRole('button', { name: 'Zoom out' });
    const picture = screen.getByRole('img', { name: 'a.png' });
    expect(zoomOut).toBeDisabled();
    for (const name of ['+', '=', '+']) key(name);
    expect(picture.style.transform).toBe('translate(0px, 0px) scale(3.375)');
    expect(zoomIn).toBeEnabled();
    key('+');
    expect(picture.style.transform).toBe('translate(0px, 0px) scale(4)');
    expect(zoomIn).toBeDisabled();
    for (const name of ['-', '-', '-', '-']) key(name);
    expect(zoomOut).toBeDisabled();
    expect(fireEvent.keyDown(window, { key: 'a' })).toBe(true);
    expect(fireEvent.keyDown(window, { key: '+' })).toBe(false);
  });

  it('says so when the picture cannot be loaded, and resets that for the next one', () => {
    render(<Gallery photos={[photo('a'), photo('bb')]} start={0} />);
    expect(screen.getByRole('status', { name: 'Loading photo' })).toBeInTheDocument();
    fireEvent.error(screen.getByRole('img', { name: 'a.png' }));
    expect(screen.getByText('Couldn’t load this photo')).toBeInTheDocument();
    key('ArrowRight');
    expect(screen.queryByText('Couldn’t load this photo')).toBeNull();
    fireEvent.load(screen.getByRole('img', { name: 'bb.png' }));
    expect(screen.queryByRole('status', { name: 'Loading photo' })).toBeNull();
  });

  describe('a click on the empty stage', () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it.each([
      ['closes when still', [], 2, 'null'],
      ['does not close after a drag of 6 px', [], 6, '0'],
      ['does not close while zoomed', ['+'], 2, '0'],
    ] as const)('%s', (_, keys, moved, after) => {
      render(<Gallery photos={[photo('a')]} start={0} />);
      for (const name of keys) key(name);
      const stage = screen.getByRole('img', { name: 'a.png' }).parentElement!;
      fireEvent.pointerDown(stage, { clientX: 100, clientY: 100 });
      fireEvent.click(stage, { clientX: 100 + moved, clientY: 100 });
      act(() => vi.advanceTimersByTime(1000));
      expect(index()).toBe(after);
    });
  });

  it.each([null, -1, 1])('shows nothing at index %s of one photo', (at) => {
    render(<PhotoViewer photos={[photo('a')]} index={at} onIndex={() => undefined} />);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('focuses Close on opening and returns the focus when closed with Escape', async () => {
    function Opening() {
      const [open, setOpen] = useState<number | null>(null);
      return (
        <>
          <button type="button" onClick={() => setOpen(0)}>
            View photo
          </button>
          <PhotoViewer photos={[photo('a')]} index={open} onIndex={setOpen} />
        </>
      );
    }
    render(<Opening />);
    const opener = screen.getByRole('button', { name: 'View photo' });
    await userEvent.click(opener);
    const close = screen.getByRole('button', { name: 'Close' });
    expect(close).toHaveFocus();
    expect(close).toHaveAttribute('title', 'Close (Esc)');
    key('Escape');
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(opener).toHaveFocus();
  });
});

describe('document viewer', () => {
  beforeEach(() => {
    vi.stubGlobal('XMLHttpRequest', FakeXhr);
    tokenStore.set('tok');
    drawn.length = 0;
    // The stage has a size, as it would on a screen.
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(800);
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(600);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
  });

  const open = (file: FileRecord) =>
    render(
      <DialogProvider>
        <DocumentViewer file={file} onClose={() => undefined} />
      </DialogProvider>,
    );
  /** The preview answered with a PDF of `pages` pages (the stand-in reads the count from the bytes). */
  const answerPages = (pages: number) => act(() => lastRequest().answer(200, String(pages)));

  it('shows "Preparing slides…" for a deck until the first bytes, then the slide count', async () => {
    open(makeAttachment({ fileName: 'Q3 review.pptx', mimeType: 'application/vnd.openxmlformats-officedocument.presentationml.presentation' }));
    expect(screen.getByRole('dialog', { name: 'Q3 review.pptx viewer' })).toHaveTextContent('Preparing slides… the first time can take a few seconds.');
    expect(lastRequest().url).toMatch(/\/api\/chat\/attachments\/a-1\/preview$/);
    act(() => lastRequest().emit('progress', { lengthComputable: true, loaded: 30, total: 100 }));
    expect(screen.getByText('Loading… 30%')).toBeInTheDocument();
    answerPages(12);
    expect(await screen.findByText('Slide 1 / 12')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Previous slide' })).toBeDisabled();
    await waitFor(() => expect(screen.getByRole('img', { name: 'Slide 1 of 12' })).toBeInTheDocument());
  });

  it('pages with the keys and the side buttons, End reaching the last page', async () => {
    open(makeAttachment());
    answerPages(100);
    await screen.findByText('Page 1 / 100');
    key('ArrowRight');
    key(' ');
    expect(screen.getByText('Page 3 / 100')).toBeInTheDocument();
    key('End');
    expect(screen.getByText('Page 100 / 100')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Next page' })).toBeDisabled();
    key('PageDown');
    expect(screen.getByText('Page 100 / 100')).toBeInTheDocument();
    key('Home');
    await userEvent.click(screen.getByRole('button', { name: 'Next page' }));
    expect(screen.getByText('Page 2 / 100')).toBeInTheDocument();
    await waitFor(() => expect(drawn.at(-1)).toBe(2));
  });

  it('zooms with the keys and the level button, and turning the page fits it again', async () => {
    open(makeAttachment());
    answerPages(3);
    await screen.findByText('Page 1 / 3');
    const level = screen.getByRole('button', { name: 'Zoom 100%, fit to screen' });
    expect(level).toHaveTextContent('Fit');
    key('+');
    key('=');
    expect(level).toHaveTextContent('156%');
    expect(level).toHaveAccessibleName('Zoom 156%, fit to screen');
    key('0');
    expect(level).toHaveTextContent('Fit');
    key('+');
    key('ArrowRight');
    expect(level).toHaveTextContent('Fit');
    expect(screen.getByRole('button', { name: 'Zoom out' })).toBeDisabled();
  });

  it('offers the download when the server has no preview', async () => {
    open(makeAttachment({ fileName: 'notes.pdf' }));
    act(() => lastRequest().answer(404, JSON.stringify({ previewAvailable: false })));
    expect(await screen.findByText('Previews aren’t available on the server yet. You can download the file to open it.')).toBeInTheDocument();
    expect(screen.queryByRole('group', { name: 'Zoom' })).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Download instead' }));
    expect(await screen.findByRole('alertdialog', { name: 'Download this file?' })).toHaveAccessibleDescription(
      '"\u2068notes.pdf\u2069" (1.5 KB) will be saved to your device.',
    );
  });

  it('starts one download however often Download is pressed', async () => {
    open(makeAttachment({ fileName: 'notes.pdf' }));
    answerPages(1);
    await screen.findByText('Page 1 / 1');
    const button = screen.getByRole('button', { name: 'Download notes.pdf' });
    await userEvent.click(button);
    await userEvent.click(await screen.findByRole('button', { name: 'Download' }));
    await waitFor(() => expect(lastRequest().url).toMatch(/\/attachments\/a-1\/download$/));
    const first = lastRequest();
    expect(button).toBeDisabled();
    fireEvent.click(button);
    expect(lastRequest()).toBe(first);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });
});

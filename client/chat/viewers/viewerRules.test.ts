import { ApiError } from '../../core/transport/ApiError';
import { opensIn, saveName, unitOf } from './attachmentKinds';
import { documentKey, MAX_CANVAS_PIXELS, nextPage, pageLayout, previewErrorText, previousPage, stageChanged, waitingText, zoomReading } from './documentRules';
import { downloadTexts, failureMessage } from './downloads';

const PPT = 'application/vnd.ms-powerpoint';
const PPTX = 'application/vnd.openxmlformats-officedocument.presentationml.presentation';

describe('what an attachment opens in', () => {
  it.each([
    ['image/png', 'photo', 'Page'],
    ['image/svg+xml', 'photo', 'Page'],
    ['application/pdf', 'document', 'Page'],
    [PPT, 'document', 'Slide'],
    [PPTX, 'document', 'Slide'],
    ['application/vnd.openxmlformats-officedocument.wordprocessingml.document', 'download', 'Page'],
    ['application/x-pdf', 'download', 'Page'],
    ['text/plain', 'download', 'Page'],
    ['application/octet-stream', 'download', 'Page'],
    ['', 'download', 'Page'],
  ])('%s: %s, its pages called %s', (mimeType, place, unit) => {
    expect(opensIn(mimeType)).toBe(place);
    expect(unitOf(mimeType)).toBe(unit);
  });
});

describe('download names and texts', () => {
  it.each([
    ['photo.final.png', 'image/png', 'photo.final.webp'],
    ['scan', 'image/jpeg', 'scan.webp'],
    ['holiday.', 'image/jpeg', 'holiday.webp'],
    ['dir.v2/shot', 'image/png', 'shot.webp'],
    ['.png', 'image/png', 'png.webp'],
    ['report.pdf', 'application/pdf', 'report.pdf'],
    ['archive.tar.gz', 'application/gzip', 'archive.tar.gz'],
    // As the desktop host saves them, so the question names the saved file.
    ['setup.exe. ', 'application/octet-stream', 'setup.exe'],
    ['notes: draft?.md', 'text/markdown', 'notes_ draft_.md'],
    ['shot.png. .', 'image/png', 'shot.webp'],
  ])('%s (%s) is saved as %s', (fileName, mimeType, expected) => {
    expect(saveName({ fileName, mimeType })).toBe(expected);
  });

  it.each([
    [true, 'image/png', 'Download this image?', '"\u2068a.webp\u2069" (2.0 KB) will be saved to your Downloads folder.', "Couldn't download the image"],
    [false, 'image/png', 'Download this image?', '"\u2068a.webp\u2069" (2.0 KB) will be saved to your device.', "Couldn't download the image"],
    [true, 'application/pdf', 'Download this file?', '"\u2068a.png\u2069" (2.0 KB) will be saved to your Downloads folder.', "Couldn't download the file"],
    [false, 'text/plain', 'Download this file?', '"\u2068a.png\u2069" (2.0 KB) will be saved to your device.', "Couldn't download the file"],
  ])('desktop %s, %s: asks "%s"', (desktop, mimeType, askTitle, askMessage, failedTitle) => {
    const texts = downloadTexts({ fileName: 'a.png', mimeType, sizeBytes: 2048 }, desktop);
    expect(texts).toMatchObject({ askTitle, askMessage, failedTitle });
  });

  it('asks about the name the host saves', () => {
    expect(downloadTexts({ fileName: 'setup.exe.', mimeType: 'application/octet-stream', sizeBytes: 2048 }, true).askMessage).toBe(
      '"\u2068setup.exe\u2069" (2.0 KB) will be saved to your Downloads folder.',
    );
  });

  it('isolates the saved path, so a name with direction marks cannot reorder the sentence', () => {
    expect(downloadTexts({ fileName: 'x', mimeType: 'text/plain', sizeBytes: 1 }, true).savedMessage('/home/ada/Downloads/\u202Efdp.exe')).toBe(
      'Saved to \u2068/home/ada/Downloads/\u202Efdp.exe\u2069',
    );
  });

  it.each([
    [new ApiError('server', 'File not found', 404), 'File not found'],
    [new Error(''), 'Please try again.'],
    ['a string', 'Please try again.'],
  ])('a failure says %s', (error, text) => {
    expect(failureMessage(error)).toBe(text);
  });
});

describe('document viewer rules', () => {
  it.each([
    ['a network failure', new ApiError('network', 'Failed to fetch'), 'Couldn’t load the preview. Check your connection and try again.'],
    ['a 404', new ApiError('server', 'Request failed: 404', 404), 'Previews aren’t available on the server yet. You can download the file to open it.'],
    ['a refusal with its own text', new ApiError('server', 'This presentation couldn’t be converted for preview. Download it instead.', 422), 'This presentation couldn’t be converted for preview. Download it instead.'],
    ['a broken PDF', new Error('Invalid PDF structure.'), 'Invalid PDF structure.'],
    ['an error without a message', new Error(''), 'This file couldn’t be opened.'],
    ['something that is no error', { reason: 'x' }, 'This file couldn’t be opened.'],
  ])('%s reads as its text', (_, error, text) => {
    expect(previewErrorText(error)).toBe(text);
  });

  it.each([
    ['a portrait page in a wide stage fits its height', { width: 600, height: 800 }, { width: 1000, height: 400 }, 1, 1, { width: 300, height: 400 }, 1],
    ['the device ratio sharpens the canvas', { width: 600, height: 800 }, { width: 1000, height: 400 }, 2, 1, { width: 300, height: 400 }, 2],
    ['no device ratio counts as 1', { width: 600, height: 800 }, { width: 1000, height: 400 }, 0, 2, { width: 300, height: 400 }, 2],
    ['ratio 3 at zoom 4 stops at 16 million pixels', { width: 1000, height: 1400 }, { width: 1000, height: 1400 }, 3, 4, { width: 1000, height: 1400 }, Math.sqrt(16_000_000 / 1_400_000)],
  ])('%s', (_, page, stage, deviceRatio, settled, display, ratio) => {
    const layout = pageLayout(page, stage, deviceRatio, settled);
    expect(layout.display).toEqual(display);
    expect(layout.pixelRatio).toBeCloseTo(ratio, 10);
    expect(layout.canvas.width * layout.canvas.height).toBeLessThanOrEqual(MAX_CANVAS_PIXELS);
    expect(layout.canvas).toEqual({ width: Math.floor(display.width * ratio), height: Math.floor(display.height * ratio) });
  });

  it('draws at about 3.38 device pixels per pixel at the cap, not 12', () => {
    expect(pageLayout({ width: 1000, height: 1400 }, { width: 1000, height: 1400 }, 3, 4).pixelRatio).toBeCloseTo(3.38, 2);
  });

  it.each([
    [null, { width: 10, height: 10 }, true],
    [{ width: 10, height: 10 }, { width: 10, height: 10 }, false],
    [{ width: 10, height: 10 }, { width: 10.9, height: 9.1 }, false],
    [{ width: 10, height: 10 }, { width: 11, height: 10 }, true],
    [{ width: 10, height: 10 }, { width: 10, height: 9 }, true],
  ])('stage %o → %o changed: %s', (before, after, changed) => {
    expect(stageChanged(before, after)).toBe(changed);
  });

  it.each([
    [1, null, 1, 1],
    [1, 2, 2, 1],
    [2, 2, 2, 1],
    [100, 100, 100, 99],
  ])('from page %i of %s: next %i, previous %i', (page, count, next, previous) => {
    expect(nextPage(page, count)).toBe(next);
    expect(previousPage(page)).toBe(previous);
  });

  it.each([
    [0, false, 'Loading…'],
    [0, true, 'Preparing slides… the first time can take a few seconds.'],
    [0.426, true, 'Loading… 43%'],
    [0.999, false, 'Loading… 100%'],
    [1, true, 'Preparing slides… the first time can take a few seconds.'],
    [1, false, 'Loading…'],
  ])('progress %s (slide deck %s) reads %s', (progress, deck, text) => {
    expect(waitingText(progress, deck)).toBe(text);
  });

  it.each([
    [1, 'Fit'],
    [1.25, '125%'],
    [1.953125, '195%'],
    [4, '400%'],
  ])('zoom %s reads %s', (scale, text) => {
    expect(zoomReading(scale)).toBe(text);
  });

  it.each([
    ['Escape', 'close', false],
    ['ArrowRight', 'next', true],
    ['ArrowDown', 'next', true],
    ['PageDown', 'next', true],
    [' ', 'next', true],
    ['ArrowLeft', 'previous', true],
    ['ArrowUp', 'previous', true],
    ['PageUp', 'previous', true],
    ['Home', 'first', false],
    ['End', 'last', false],
    ['+', 'zoomIn', true],
    ['=', 'zoomIn', true],
    ['-', 'zoomOut', true],
    ['_', 'zoomOut', true],
    ['0', 'reset', true],
  ])('key %j: %s, default suppressed %s', (key, command, suppress) => {
    expect(documentKey(key)).toEqual({ command, suppress });
  });

  it.each(['a', 'Enter', 'Tab', '1', 'F5'])('key %j is not the viewer’s', (key) => {
    expect(documentKey(key)).toBeNull();
  });
});

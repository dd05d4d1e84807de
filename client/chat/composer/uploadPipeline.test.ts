import { ApiError } from '../../core/transport/ApiError';
import { runUploadBatch } from './uploadBatch';
import { checkFile, fileKind, formatSize, resolveMediaType, uploadPolicyFor } from './uploadPolicy';
import { createUploadTracker, type UploadEntry } from './uploadTracker';

const WORD = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';
const EXE = 'application/vnd.microsoft.portable-executable';
const member = uploadPolicyFor('USER');
const superAdmin = uploadPolicyFor('SUPER_ADMIN');

/** A file of `size` bytes without allocating them. */
function fileOf(name: string, type: string, size = 10): File {
  const file = new File(['x'], name, { type });
  Object.defineProperty(file, 'size', { value: size });
  return file;
}

describe('media type resolution', () => {
  it.each([
    ['README', '', false, 'text/plain'],
    ['  License ', 'application/octet-stream', false, 'text/plain'],
    ['CHANGELOG', 'binary/octet-stream', false, 'text/plain'],
    ['contributing', '', false, 'text/plain'],
    ['NOTES', '', false, null],
    ['notes.md', 'text/x-markdown', false, 'text/markdown'],
    ['notes.markdown', '', false, 'text/markdown'],
    ['report.docx', 'application/zip', false, WORD],
    ['report.docx', 'application/x-zip-compressed', false, WORD],
    ['sheet.XLSX', '', false, 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'],
    ['archive.zip', 'application/zip', false, null],
    ['photo.txt', 'image/png', false, 'image/png'],
    ['page.html', 'text/html', false, null],
    ['page.pdf', 'text/html', false, null],
    ['setup.exe', 'application/pdf', false, null],
    ['setup.exe', 'application/octet-stream', true, EXE],
    ['app.APK', '', true, 'application/vnd.android.package-archive'],
    ['tool.deb', 'application/vnd.debian.binary-package', false, null],
    ['.md', '', false, null],
    ['.md', 'text/markdown', false, 'text/markdown'],
    ['.exe', 'application/pdf', false, 'application/pdf'],
    ['trailing.', '', false, null],
    ['constructor', '', false, null],
    ['x.constructor', '', false, null],
    ['x.__proto__', 'application/octet-stream', true, null],
  ])('%j reported as %j (installers %s) → %s', (name, reported, installers, expected) => {
    expect(resolveMediaType(name, reported, installers)).toBe(expected);
  });
});

describe('validation', () => {
  it.each([
    [member, fileOf('big.pdf', 'application/pdf', 26_214_401), '"\u2068big.pdf\u2069" is 25.0 MB — attachments are limited to 25.0 MB.'],
    [member, fileOf('fits.pdf', 'application/pdf', 26_214_400), null],
    [superAdmin, fileOf('huge.dmg', '', 157_286_401), '"\u2068huge.dmg\u2069" is 150.0 MB — attachments are limited to 150.0 MB.'],
    [superAdmin, fileOf('mid.pdf', 'application/pdf', 26_214_401), null],
    [member, fileOf('big.exe', '', 30_000_000), '"\u2068big.exe\u2069" is 28.6 MB — attachments are limited to 25.0 MB.'],
    [
      member,
      fileOf('setup.exe', 'application/pdf'),
      '"\u2068setup.exe\u2069" isn\'t a supported file type. Allowed: PDF, Word, PowerPoint, Excel, CSV, JSON, TXT, Markdown, README or images.',
    ],
    [
      superAdmin,
      fileOf('clip.mp4', 'video/mp4'),
      '"\u2068clip.mp4\u2069" isn\'t a supported file type. Allowed: PDF, Word, PowerPoint, Excel, CSV, JSON, TXT, Markdown, README or images, or installers (DMG, EXE, APK, DEB, RPM).',
    ],
  ])('%#: %s', (policy, file, error) => {
    const checked = checkFile(file, policy);
    expect('error' in checked ? checked.error : null).toBe(error);
  });
});

describe('sizes and kinds', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1_048_575, '1024.0 KB'],
    [1_048_576, '1.0 MB'],
    [26_214_400, '25.0 MB'],
  ])('%s bytes read %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  it.each([
    ['image/webp', 'image'],
    [EXE, 'installer'],
    ['text/csv', 'spreadsheet'],
    ['application/vnd.ms-excel', 'spreadsheet'],
    ['application/vnd.ms-powerpoint', 'presentation'],
    ['application/pdf', 'document'],
    [WORD, 'document'],
    ['text/markdown', 'document'],
    ['application/json', 'file'],
  ])('%s is drawn as %s', (type, kind) => {
    expect(fileKind(type)).toBe(kind);
  });
});

describe('upload batch', () => {
  it('uploads the valid files together, labelled with their resolved type, and lists refusals then failures', async () => {
    const tracker = createUploadTracker();
    const snapshots: (readonly UploadEntry[])[] = [];
    tracker.subscribe(() => snapshots.push(tracker.entries()));
    const sent: { name: string; type: string }[] = [];
    const progress: ((fraction: number) => void)[] = [];
    const settle: (() => void)[] = [];
    const upload = vi.fn((file: File, onProgress: (fraction: number) => void) => {
      sent.push({ name: file.name, type: file.type });
      progress.push(onProgress);
      return new Promise<{ fileName: string }>((resolve, reject) =>
        settle.push(() => {
          if (file.name === 'flaky.png') reject(new ApiError('network', 'Failed to fetch'));
          else if (file.name === 'refused.pdf') reject(new ApiError('server', 'Storage is full.'));
          else if (file.name === 'odd.csv') reject('?');
          else resolve({ fileName: file.name });
        }),
      );
    });
    const files = [
      fileOf('README', ''),
      fileOf('movie.mov', 'video/quicktime'),
      fileOf('flaky.png', 'image/png'),
      fileOf('notes.md', 'text/x-markdown'),
      fileOf('refused.pdf', 'application/pdf'),
      fileOf('odd.csv', 'text/csv'),
    ];
    const result = runUploadBatch(files, upload, member, tracker);
    await Promise.resolve();
    expect(upload).toHaveBeenCalledTimes(5);
    expect(sent.slice(0, 2)).toEqual([
      { name: 'README', type: 'text/plain' },
      { name: 'flaky.png', type: 'image/png' },
    ]);
    expect(sent[2]).toEqual({ name: 'notes.md', type: 'text/markdown' });
    progress[0]!(0.5);
    progress[1]!(1);
    expect(tracker.entries().map(({ fileName, progress: done, status }) => [fileName, done, status])).toEqual([
      ['README', 0.5, 'uploading'],
      ['flaky.png', 1, 'processing'],
      ['notes.md', 0, 'uploading'],
      ['refused.pdf', 0, 'uploading'],
      ['odd.csv', 0, 'uploading'],
    ]);
    settle.forEach((done) => done());
    await expect(result).resolves.toEqual({
      uploaded: [{ fileName: 'README' }, { fileName: 'notes.md' }],
      errors: [
        '"\u2068movie.mov\u2069" isn\'t a supported file type. Allowed: PDF, Word, PowerPoint, Excel, CSV, JSON, TXT, Markdown, README or images.',
        '"\u2068flaky.png\u2069" failed to upload — check your connection and try again.',
        '"\u2068refused.pdf\u2069": Storage is full.',
        '"\u2068odd.csv\u2069" failed to upload.',
      ],
    });
    expect(tracker.entries()).toEqual([]);
    expect(snapshots[0]!.map((entry) => entry.id)).toHaveLength(1);
  });

  it('stages two of three files when one fails, and never uploads a refused one', async () => {
    const upload = vi.fn(async (file: File) => {
      if (file.name === 'b.pdf') throw new ApiError('server', 'Request failed: 500');
      return { fileName: file.name };
    });
    const result = await runUploadBatch([fileOf('a.png', 'image/png'), fileOf('b.pdf', 'application/pdf'), fileOf('c.txt', 'text/plain')], upload, member);
    expect(result).toEqual({ uploaded: [{ fileName: 'a.png' }, { fileName: 'c.txt' }], errors: ['"\u2068b.pdf\u2069": Request failed: 500'] });
  });

  it('keeps a file that failed on the network in the list with Retry, and hands on what its retry uploads', async () => {
    const tracker = createUploadTracker();
    const outcomes: (() => Promise<{ fileName: string }>)[] = [
      async () => {
        throw new ApiError('network', 'Failed to fetch');
      },
      async () => {
        throw new ApiError('network', 'Failed to fetch');
      },
      async () => ({ fileName: 'plan.pdf' }),
      async () => {
        throw new ApiError('server', 'Storage is full.');
      },
    ];
    const upload = vi.fn(() => outcomes.shift()!());
    const late = { uploaded: vi.fn(), failed: vi.fn() };
    const result = await runUploadBatch([fileOf('plan.pdf', 'application/pdf')], upload, member, tracker, late);
    expect(result).toEqual({ uploaded: [], errors: [] });
    const failed = () => tracker.entries().map(({ fileName, status }) => [fileName, status]);
    expect(failed()).toEqual([['plan.pdf', 'failed']]);

    // Still the network: failed again, Retry again.
    tracker.entries()[0]!.retry!();
    await vi.waitFor(() => expect(upload).toHaveBeenCalledTimes(2));
    await vi.waitFor(() => expect(failed()).toEqual([['plan.pdf', 'failed']]));
    tracker.entries()[0]!.retry!();
    await vi.waitFor(() => expect(late.uploaded).toHaveBeenCalledWith({ fileName: 'plan.pdf' }));
    expect(tracker.entries()).toEqual([]);
    expect(late.failed).not.toHaveBeenCalled();

    // A refusal on a retry is named, and the entry goes.
    outcomes.unshift(async () => {
      throw new ApiError('network', 'Failed to fetch');
    });
    await runUploadBatch([fileOf('plan.pdf', 'application/pdf')], upload, member, tracker, late);
    tracker.entries()[0]!.retry!();
    await vi.waitFor(() => expect(late.failed).toHaveBeenCalledWith('"\u2068plan.pdf\u2069": Storage is full.'));
    expect(tracker.entries()).toEqual([]);
  });
});

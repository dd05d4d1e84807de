import { queryString } from '../../core/transport/catalogue';
import { uploadPolicyFor } from '../composer/uploadPolicy';
import { makeChannel, SELF } from '../testing';
import { summarizeDrop } from './dropRules';
import { canDelete, deleteQuestion, emptyText, joinPage, libraryQuery, sharerLine } from './libraryRules';
import { sendButtonText, sharedText, targetDetail, toggleTarget } from './shareRules';
import { makeLibraryItem } from './testing';

const FSI = '\u2068';
const PDI = '\u2069';

describe('library query', () => {
  const CURSOR = '2026-03-05T10:00:00.000Z';
  it.each([
    [null, '', null, ''],
    ['image', '', null, '?kind=image'],
    ['file', '  q3 report ', null, '?kind=file&q=q3+report'],
    [null, '   ', CURSOR, `?before=${encodeURIComponent(CURSOR)}`],
    ['image', 'a&b', CURSOR, `?kind=image&q=a%26b&before=${encodeURIComponent(CURSOR)}`],
  ] as const)('kind %s, search %j, before %s → %s', (kind, search, before, expected) => {
    expect(queryString(libraryQuery(kind, search, before))).toBe(expected);
  });
});

describe('joining pages', () => {
  const a = makeLibraryItem({ id: 'a', fileUrl: '/files/a' });
  const b = makeLibraryItem({ id: 'b', fileUrl: '/files/b' });
  const bAgain = makeLibraryItem({ id: 'b2', fileUrl: '/files/b' });
  const c = makeLibraryItem({ id: 'c', fileUrl: '/files/c' });

  it.each([
    ['a first page replaces the list', [a, b], [c], false, ['c']],
    ['a further page is appended without files already listed', [a, b], [bAgain, c], true, ['a', 'b', 'c']],
    ['a further page while nothing is listed replaces', null, [bAgain, c], true, ['b2', 'c']],
  ] as const)('%s', (_, current, page, appending, ids) => {
    expect(joinPage(current, page, appending).map((item) => item.id)).toEqual(ids);
  });
});

describe('library cards', () => {
  const names = new Map([['c-1', 'Design']]);
  it.each([
    ['own, in a listed conversation', { sharedBy: { id: SELF, fullName: 'Ada' }, channelId: 'c-1' }, 'You · Design', 'Design'],
    ['someone else, in a conversation not listed (archived)', { sharedBy: { id: 'u-2', fullName: 'Grace Hopper' }, channelId: 'c-9' }, 'Grace Hopper', null],
    ['own upload not shared yet', { sharedBy: { id: SELF, fullName: 'Ada' }, channelId: null }, 'You · Only you · not shared yet', 'Only you · not shared yet'],
    ['unknown sharer', { sharedBy: null, channelId: 'c-1' }, 'Unknown · Design', 'Design'],
  ] as const)('%s', (_, overrides, text, where) => {
    expect(sharerLine(makeLibraryItem(overrides), SELF, names)).toEqual({ text, where });
  });

  it.each([
    [SELF, 'USER', true],
    ['u-2', 'USER', false],
    ['u-2', 'COMPANY_ADMIN', false],
    ['u-2', 'SUPER_ADMIN', true],
  ])('an item shared by %s can be deleted by a %s: %s', (sharer, role, expected) => {
    expect(canDelete(makeLibraryItem({ sharedBy: { id: sharer, fullName: 'X' } }), SELF, role)).toBe(expected);
  });

  it.each([
    [
      'own image',
      { mimeType: 'image/png', fileName: 'team.png', sharedBy: { id: SELF, fullName: 'Ada' } },
      'Delete this image?',
      `"${FSI}team.png${PDI}" will be removed from your Library and from every chat you sent it to, for everyone. This can't be undone.`,
    ],
    [
      "someone else's file",
      { mimeType: 'application/pdf', fileName: 'plan.pdf', sharedBy: { id: 'u-2', fullName: 'Grace' } },
      'Delete this file?',
      `"${FSI}plan.pdf${PDI}" will be removed from every chat and Library in your company, for everyone. This can't be undone.`,
    ],
  ] as const)('the question for an %s', (_, overrides, title, message) => {
    expect(deleteQuestion(makeLibraryItem(overrides), SELF)).toMatchObject({ title, message, confirmLabel: 'Delete', danger: true });
  });

  it('says what is empty', () => {
    expect(emptyText('budget')).toBe('Nothing matches "budget".');
    expect(emptyText('')).toBe('Nothing here yet — drag images or files anywhere in the app, or send them in a chat.');
  });
});

describe('sharing', () => {
  it('ignores a 21st tick and keeps the order picked', () => {
    let picked: readonly string[] = [];
    for (let n = 1; n <= 21; n += 1) picked = toggleTarget(picked, `c-${n}`);
    expect(picked).toHaveLength(20);
    expect(picked.at(-1)).toBe('c-20');
    expect(sendButtonText(picked.length)).toBe('Send to 20');
    expect(toggleTarget(picked, 'c-3')).not.toContain('c-3');
  });

  it.each([
    [0, 'Choose conversations'],
    [1, 'Send to 1'],
  ])('with %i picked the button reads %s', (n, text) => expect(sendButtonText(n)).toBe(text));

  it.each([
    [1, 'Shared to 1 conversation.'],
    [3, 'Shared to 3 conversations.'],
  ])('after sharing to %i: %s', (n, text) => expect(sharedText(n)).toBe(text));

  it('describes groups by their size and direct messages as such', () => {
    expect(targetDetail(makeChannel())).toBe('Group · 2 members');
    expect(targetDetail(makeChannel({ type: 'DIRECT', name: null }))).toBe('Direct message');
  });
});

describe('the drop dialog', () => {
  const file = (name: string, type = 'application/pdf', size = 2048) => new File([new Uint8Array(size)], name, { type });

  it('counts the valid files, shows the first six with the refused among them, and how many more', () => {
    const files = [file('a.pdf'), file('setup.exe', 'application/octet-stream'), file('b.pdf'), file('c.pdf'), file('tool.exe', ''), file('d.pdf'), file('e.pdf'), file('f.pdf')];
    const summary = summarizeDrop(files, uploadPolicyFor('USER'));
    expect(summary.title).toBe('Upload 6 files to your Library?');
    expect(summary.valid.map((valid) => valid.name)).toEqual(['a.pdf', 'b.pdf', 'c.pdf', 'd.pdf', 'e.pdf', 'f.pdf']);
    expect(summary.rows.map((row) => [row.name, row.error !== null])).toEqual([
      ['a.pdf', false],
      ['setup.exe', true],
      ['b.pdf', false],
      ['c.pdf', false],
      ['tool.exe', true],
      ['d.pdf', false],
    ]);
    expect(summary.more).toBe('and 2 more…');
    expect(summary.note).toBe('Only you can see them until you share them to a chat.');
  });

  it.each([
    ['USER', [file('setup.exe')], 'Nothing to upload', 'PDF, Word, PowerPoint, Excel, CSV, JSON, TXT, Markdown, README or images, up to 25.0 MB.'],
    ['SUPER_ADMIN', [file('setup.exe', '')], 'Upload 1 file to your Library?', null],
  ] as const)('for a %s', (role, files, title, allowed) => {
    const summary = summarizeDrop(files, uploadPolicyFor(role));
    expect(summary.title).toBe(title);
    if (allowed !== null) expect(summary.note).toBe(`None of these files can be uploaded. Allowed: ${allowed}`);
    expect(summary.more).toBeNull();
  });
});


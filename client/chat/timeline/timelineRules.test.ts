import { makeAttachment, makeMessage, SELF } from '../testing';
import { deleteInBatches, deleteManyTitle, notDeletedTitle } from './bulkDelete';
import { dividerBefore, dividerText } from './dividers';
import { copyText, messageFacts } from './messageFacts';

// Local times: the test runner's time zone is the user's.
const at = (y: number, mo: number, d: number, h: number, mi: number) => new Date(y, mo - 1, d, h, mi).toISOString();

describe('date dividers', () => {
  it.each([
    ['the first message', null, at(2026, 3, 5, 10, 0), true],
    ['59 minutes later the same day', at(2026, 3, 5, 10, 0), at(2026, 3, 5, 10, 59), false],
    ['60 minutes later', at(2026, 3, 5, 10, 0), at(2026, 3, 5, 11, 0), true],
    ['a minute apart across midnight', at(2026, 3, 5, 23, 59), at(2026, 3, 6, 0, 0), true],
  ])('decide %s', (_name, previous, current, expected) => {
    expect(dividerBefore(previous, current)).toBe(expected);
  });

  const now = new Date(2026, 2, 20, 0, 10);
  it.each([
    ['sent today', at(2026, 3, 20, 0, 5), 'Today 12:05 AM'],
    ['yesterday 23:30 seen at 00:10', at(2026, 3, 19, 23, 30), 'Yesterday 11:30 PM'],
    ['three days ago', at(2026, 3, 17, 9, 0), 'Tue 09:00 AM'],
    ['six days ago', at(2026, 3, 14, 9, 0), 'Sat 09:00 AM'],
    ['a week ago', at(2026, 3, 13, 9, 0), 'Mar 13, 09:00 AM'],
    ['in another year', at(2025, 12, 31, 22, 15), 'Dec 31, 2025, 10:15 PM'],
    ['in the future', at(2026, 3, 21, 8, 0), 'Mar 21, 08:00 AM'],
  ])('read, for a message %s, “%s”', (_name, sent, text) => {
    expect(dividerText(sent, now, 'en-US')).toBe(text);
  });

  it('speak the user’s language', () => {
    expect(dividerText(at(2026, 3, 19, 23, 30), now, 'de-DE')).toBe('Yesterday 23:30');
    expect(dividerText(at(2026, 3, 13, 9, 0), now, 'de-DE')).toBe('13. März, 09:00');
  });
});

describe('runs', () => {
  it('group one author’s messages until a divider or another author', () => {
    const messages = [
      makeMessage({ id: '1', author: { id: 'u-2', fullName: 'Grace Hopper', avatarUrl: null }, createdAt: at(2026, 3, 5, 10, 0) }),
      makeMessage({ id: '2', author: { id: 'u-2', fullName: 'Grace Hopper', avatarUrl: null }, createdAt: at(2026, 3, 5, 10, 59) }),
      makeMessage({ id: '3', author: { id: 'u-2', fullName: 'Grace Hopper', avatarUrl: null }, createdAt: at(2026, 3, 5, 11, 59) }),
      makeMessage({ id: '4', author: { id: SELF, fullName: 'Ada Lovelace', avatarUrl: null }, createdAt: at(2026, 3, 5, 12, 0) }),
    ];
    expect(messageFacts(messages, SELF).map(({ message, own, divider, continues, firstOfRun, lastOfRun }) => [message.id, own, divider, continues, firstOfRun, lastOfRun])).toEqual([
      ['1', false, true, false, true, false],
      ['2', false, false, true, false, true],
      ['3', false, true, false, true, true],
      ['4', true, false, false, true, true],
    ]);
  });
});

describe('copy text', () => {
  it.each([
    ['the trimmed text', { body: '  hello \n', attachments: [makeAttachment()] }, 'hello'],
    ['the addresses of an attachment-only message, one per line', { body: null, attachments: [makeAttachment({ fileUrl: 'u1' }), makeAttachment({ fileUrl: 'u2' })] }, 'u1\nu2'],
    ['the addresses when the text is only spaces', { body: '   ', attachments: [makeAttachment({ fileUrl: 'u1' })] }, 'u1'],
    ['nothing for an empty message', { body: '', attachments: [] }, ''],
  ])('is %s', (_name, message, text) => {
    expect(copyText(message)).toBe(text);
  });
});

describe('bulk delete', () => {
  it('runs 9 deletions in batches of 4, 4 and 1, each after the last settled, and counts the failures', async () => {
    const running = new Set<string>();
    const batches: string[][] = [];
    const pending: (() => void)[] = [];
    const ids = Array.from({ length: 9 }, (_, index) => `m${index + 1}`);
    const remove = vi.fn((id: string) => {
      if (running.size === 0) batches.push([]);
      batches[batches.length - 1]!.push(id);
      running.add(id);
      return new Promise<void>((resolve, reject) =>
        pending.push(() => {
          running.delete(id);
          if (id === 'm2' || id === 'm9') reject(new Error('Please try again.'));
          else resolve();
        }),
      );
    });
    const result = deleteInBatches(ids, remove);
    while (remove.mock.calls.length < 9 || pending.length > 0) {
      await Promise.resolve();
      expect(running.size).toBeLessThanOrEqual(4);
      pending.splice(0).forEach((settle) => settle());
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    await expect(result).resolves.toEqual({ deleted: ['m1', 'm3', 'm4', 'm5', 'm6', 'm7', 'm8'], failed: ['m2', 'm9'] });
    expect(batches).toEqual([['m1', 'm2', 'm3', 'm4'], ['m5', 'm6', 'm7', 'm8'], ['m9']]);
  });

  it.each([
    [1, 'Delete 1 message?', '1 message not deleted'],
    [2, 'Delete 2 messages?', '2 messages not deleted'],
  ])('words %s message(s)', (count, ask, failed) => {
    expect(deleteManyTitle(count)).toBe(ask);
    expect(notDeletedTitle(count)).toBe(failed);
  });
});

import type { Attachment } from '../records';
import { memoryKept } from '../outbox/testing';
import { createDraftStore, draftAfterSend, type KeptDraft } from './drafts';

const file = (id: string): Attachment => ({ id, fileName: `${id}.pdf`, mimeType: 'application/pdf', sizeBytes: 10, fileUrl: `/files/${id}.pdf` });

describe('a draft after its send', () => {
  it.each([
    ['everything went', { text: 'hi', attachments: [file('a')] }, { text: 'hi', attachmentIds: ['a'] }, { text: '', attachments: [] }],
    ['text typed meanwhile stays', { text: 'hi there', attachments: [] }, { text: 'hi', attachmentIds: [] }, { text: 'hi there', attachments: [] }],
    ['a file staged meanwhile stays', { text: '', attachments: [file('a'), file('b')] }, { text: '', attachmentIds: ['a'] }, { text: '', attachments: [file('b')] }],
    ['text only leaves the files', { text: 'see below', attachments: [file('c')] }, { text: 'see below', attachmentIds: [] }, { text: '', attachments: [file('c')] }],
  ])('%s', (_name, draft, sent, after) => {
    expect(draftAfterSend(draft, sent)).toEqual(after);
  });
});

describe('the draft store', () => {
  it('keeps each conversation’s draft apart, on the device too, and removes an emptied one', async () => {
    const kept = memoryKept<KeptDraft>();
    const drafts = createDraftStore(kept);
    await drafts.ready;
    drafts.setText('a', 'for Priya');
    drafts.attach('b', [file('x'), file('y')]);
    drafts.unattach('b', 0);
    await Promise.resolve();
    expect(drafts.get('a')).toEqual({ text: 'for Priya', attachments: [] });
    expect(drafts.get('b')).toEqual({ text: '', attachments: [file('y')] });
    expect(drafts.get('c')).toEqual({ text: '', attachments: [] });
    expect([...kept.records.keys()].sort()).toEqual(['a', 'b']);

    drafts.sent('a', { text: 'for Priya', attachmentIds: [] });
    drafts.setText('b', '   ');
    drafts.unattach('b', 0);
    await Promise.resolve();
    expect([...drafts.all().keys()]).toEqual([]);
    expect(kept.records.size).toBe(0);
  });

  it('comes back from the device, without overwriting what was written before it arrived', async () => {
    const kept = memoryKept<KeptDraft>();
    await kept.put('a', { channelId: 'a', text: 'restored', attachments: [file('x')] });
    await kept.put('b', { channelId: 'b', text: 'old', attachments: [] });
    await kept.put('broken', { channelId: 'broken' } as unknown as KeptDraft);
    const drafts = createDraftStore(kept);
    const heard = vi.fn();
    drafts.subscribe(heard);
    drafts.setText('b', 'typed at once');
    await drafts.ready;
    expect(drafts.get('a')).toEqual({ text: 'restored', attachments: [file('x')] });
    expect(drafts.get('b').text).toBe('typed at once');
    expect(drafts.all().has('broken')).toBe(false);
    expect(heard).toHaveBeenCalledTimes(2);
  });
});

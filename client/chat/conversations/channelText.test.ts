import { initialsOf } from '../../core/ui/Avatar';
import { makeChannel, makeMember, SELF } from '../testing';
import { displayName, draftLine, itemBadgeText, pictureUrl, previewLine } from './channelText';

const me = makeMember({ id: SELF, fullName: 'Ada Lovelace', avatarUrl: 'http://x/ada.png' });
const grace = makeMember({ id: 'u-2', fullName: 'Grace Hopper', avatarUrl: 'http://x/grace.png' });

describe('conversation texts', () => {
  it.each([
    ['a named group', makeChannel({ name: 'Product Team' }), 'Product Team', 'PT', null],
    ['a group without a name', makeChannel({ name: null, avatarUrl: 'http://x/g.png' }), 'Group', 'G', 'http://x/g.png'],
    ['a direct message', makeChannel({ type: 'DIRECT', name: null, members: [me, grace] }), 'Grace Hopper', 'GH', 'http://x/grace.png'],
    ['a direct message listing the other first', makeChannel({ type: 'DIRECT', members: [grace, me] }), 'Grace Hopper', 'GH', 'http://x/grace.png'],
    ['a direct message with only the signed-in user', makeChannel({ type: 'DIRECT', members: [me] }), 'Direct message', 'DM', null],
    ['a direct message with nobody', makeChannel({ type: 'DIRECT', members: [] }), 'Direct message', 'DM', null],
  ])('names %s', (_name, channel, name, initials, picture) => {
    expect(displayName(channel, SELF)).toBe(name);
    expect(initialsOf(displayName(channel, SELF))).toBe(initials);
    expect(pictureUrl(channel, SELF)).toBe(picture);
  });

  it.each([
    [null, 'No messages yet'],
    [{ author: { fullName: 'Grace Hopper' }, body: 'Ship it', attachments: [] }, 'Grace Hopper: Ship it'],
    [{ author: { fullName: 'Grace Hopper' }, body: null, attachments: [{}] }, 'Grace Hopper: 📎 Attachment'],
    [{ author: { fullName: 'Grace Hopper' }, body: 'See file', attachments: [{}] }, 'Grace Hopper: See file'],
    [{ author: { fullName: 'Grace Hopper' }, body: null, attachments: [] }, 'Grace Hopper: '],
  ])('previews the last message %j as “%s”', (lastMessage, text) => {
    expect(previewLine(makeChannel({ lastMessage }))).toBe(text);
  });

  const file = { id: 'a', fileName: 'plan.pdf', mimeType: 'application/pdf', sizeBytes: 1, fileUrl: '/files/a.pdf' };
  it.each([
    [undefined, null],
    [{ text: '   ', attachments: [] }, null],
    [{ text: '  Lunch\n at one? ', attachments: [file] }, 'Lunch at one?'],
    [{ text: '', attachments: [file] }, '📎 Attachment'],
  ])('previews the draft %j as %j', (draft, text) => {
    expect(draftLine(draft)).toBe(text);
  });

  it.each([
    [0, null],
    [1, '1'],
    [9, '9'],
    [10, '9+'],
    [250, '9+'],
  ])('shows an item count of %s as %s', (count, text) => {
    expect(itemBadgeText(count)).toBe(text);
  });
});

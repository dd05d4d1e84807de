import { notificationBody, notificationTitle, type NotificationFacts } from './notificationText';

const facts = (overrides: Partial<NotificationFacts>): NotificationFacts => ({
  sender: 'Marcus Lee',
  groupName: null,
  body: null,
  attachmentCount: 0,
  allImages: false,
  ...overrides,
});

describe('notification text', () => {
  it.each<[string, Partial<NotificationFacts>, string]>([
    ['a named group', { groupName: 'Product Team' }, 'Marcus Lee · Product Team'],
    ['no group', { groupName: null }, 'Marcus Lee'],
    ['an empty group name', { groupName: '' }, 'Marcus Lee'],
  ])('title: %s', (_case, overrides, title) => {
    expect(notificationTitle(facts(overrides))).toBe(title);
  });

  it.each<[string, Partial<NotificationFacts>, string]>([
    ['140 characters are kept whole', { body: 'x'.repeat(140) }, 'x'.repeat(140)],
    ['141 characters become 139 and an ellipsis', { body: 'y'.repeat(141) }, `${'y'.repeat(139)}…`],
    ['white space runs become one space, trimmed', { body: '  Ship \n    it  ' }, 'Ship it'],
    ['white space only counts as no text', { body: ' \n\t ', attachmentCount: 1, allImages: true }, '📎 Sent a photo'],
    ['text wins over attachments', { body: 'Look', attachmentCount: 2, allImages: true }, 'Look'],
    ['two images', { attachmentCount: 2, allImages: true }, '📎 Sent 2 photos'],
    ['an image and a PDF', { attachmentCount: 2, allImages: false }, '📎 Sent 2 files'],
    ['one image', { attachmentCount: 1, allImages: true }, '📎 Sent a photo'],
    ['one file', { attachmentCount: 1, allImages: false }, '📎 Sent a file'],
    ['nothing at all', {}, 'New message'],
    ['the first in a conversation', { body: 'Lunch?', count: 1 }, 'Lunch?'],
    ['the third: their number above the newest', { body: 'Lunch?  At 12', count: 3 }, '3 new messages\nLunch? At 12'],
    ['the second, a photo', { attachmentCount: 1, allImages: true, count: 2 }, '2 new messages\n📎 Sent a photo'],
  ])('body: %s', (_case, overrides, body) => {
    expect(notificationBody(facts(overrides))).toBe(body);
  });
});

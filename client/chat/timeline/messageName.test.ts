import { makeAttachment, makeMessage } from '../testing';
import { messageName } from './messageName';

describe('a message’s name for a screen reader', () => {
  const author = { id: 'u-2', fullName: 'Marcus Lee', avatarUrl: null };
  it.each([
    ['text', makeMessage({ author, body: '  See you at 3  ' }), 'Marcus Lee, 10:15: See you at 3'],
    ['files alone', makeMessage({ author, body: null, attachments: [makeAttachment(), makeAttachment({ id: 'a-2', fileName: 'plan.png' })] }), 'Marcus Lee, 10:15: sent a file report.pdf, sent a file plan.png'],
    ['text and a file', makeMessage({ author, body: 'Here', attachments: [makeAttachment()] }), 'Marcus Lee, 10:15: Here, sent a file report.pdf'],
    ['an edited text', makeMessage({ author, body: 'Fixed', editedAt: '2026-03-05T10:20:00.000Z' }), 'Marcus Lee, 10:15 (edited): Fixed'],
  ])('names %s with author, time and content', (_case, message, expected) => {
    expect(messageName(message, '10:15')).toBe(expected);
  });
});

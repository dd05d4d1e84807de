import { makeMessage } from '../testing';
import { groupHits, readHits, snippetRuns, type Snippet } from './searchHits';

describe('a snippet’s matched words', () => {
  const marked = (snippet: Snippet) => snippetRuns(snippet).map((run) => (run.marked ? `[${run.text}]` : run.text)).join('');
  it.each<[string, string, [number, number][], string]>([
    ['words in order', '…the quokka budget review…', [[5, 11], [12, 18]], '…the [quokka] [budget] review…'],
    ['a phrase as one range', 'the plan for Q3', [[4, 12]], 'the [plan for] Q3'],
    ['no ranges: plain text', 'the start of it', [], 'the start of it'],
    ['overlapping and out of order ranges are trimmed', 'abcdefgh', [[2, 5], [3, 6], [0, 1]], 'ab[cde][f]gh'],
    ['a range past the end is cut at it', 'short', [[3, 99]], 'sho[rt]'],
    ['markup in the text stays text', '<b>bold</b> plan', [[12, 16]], '<b>bold</b> [plan]'],
  ])('%s', (_name, text, ranges, expected) => {
    expect(marked({ text, highlights: ranges.map(([start, end]) => ({ start, end })), source: 'body' })).toBe(expected);
  });
});

describe('reading and grouping hits', () => {
  const item = (id: string, conversation: string) => ({
    message: makeMessage({ id, channelId: conversation }),
    conversation: { id: conversation, title: `Title ${conversation}`, archived: conversation === 'c-3' },
    snippet: { text: 'x', highlights: [{ start: 0, end: 1 }, { start: 'a', end: 2 }], source: 'files' },
  });

  it('groups in the order of each conversation’s newest hit, keeping the order within', () => {
    const hits = readHits([item('m-5', 'c-1'), item('m-4', 'c-2'), item('m-3', 'c-1'), item('m-2', 'c-3'), item('m-1', 'c-2')]);
    expect(groupHits(hits).map((group) => [group.conversation.id, group.hits.map((hit) => hit.message.id)])).toEqual([
      ['c-1', ['m-5', 'm-3']],
      ['c-2', ['m-4', 'm-1']],
      ['c-3', ['m-2']],
    ]);
    expect(hits[3]!.conversation.archived).toBe(true);
    expect(hits[0]!.snippet).toEqual({ text: 'x', highlights: [{ start: 0, end: 1 }], source: 'files' });
  });

  it('leaves out what it can’t read', () => {
    expect(readHits([null, { message: {}, conversation: { id: 'c-1' } }, { message: makeMessage(), conversation: null }, item('m-1', 'c-1')]).map((hit) => hit.message.id)).toEqual(['m-1']);
    expect(readHits({ data: [] })).toEqual([]);
  });
});

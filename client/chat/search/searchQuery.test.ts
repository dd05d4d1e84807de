import { completionAt, filterValue, startsWithTyped, withChoice, type Completion } from './searchQuery';

describe('the filter value the caret is in', () => {
  // The caret is where `|` stands.
  it.each<[string, Pick<Completion, 'filter' | 'typed'> | null]>([
    ['from:pri|', { filter: 'from', typed: 'pri' }],
    ['budget from:|', { filter: 'from', typed: '' }],
    ['in:"Product T|', { filter: 'in', typed: 'Product T' }],
    ['FROM:Mar|', { filter: 'from', typed: 'Mar' }],
    ['from:pri| budget', { filter: 'from', typed: 'pri' }],
    ['in:"Product Team"|', null],
    ['from:priya |', null],
    ['from:pri|ya', null],
    ['"from:pri|', null],
    ['has:fi|', null],
    ['budget|', null],
    ['|', null],
  ])('%s', (marked, expected) => {
    const caret = marked.indexOf('|');
    const text = marked.replace('|', '');
    const found = completionAt(text, caret);
    expect(found === null ? null : { filter: found.filter, typed: found.typed }).toEqual(expected);
  });
});

describe('a chosen value written back', () => {
  it.each<[string, string, string]>([
    ['from:pri|', 'Priya Nair', 'from:"Priya Nair" '],
    ['budget in:prod| review', 'Product Team', 'budget in:"Product Team" review'],
    ['in:"Prod|', 'general', 'in:general '],
    ['from:x|', 'Ann "Nan" Lee', 'from:"Ann Nan Lee" '],
  ])('%s ← %s', (marked, value, expected) => {
    const caret = marked.indexOf('|');
    const text = marked.replace('|', '');
    const result = withChoice(text, completionAt(text, caret)!, value);
    expect(result.text).toBe(expected);
    // The caret stands after the written value and its space.
    expect(result.text.slice(0, result.caret)).toMatch(/ $/);
  });

  it('quotes only what has spaces', () => {
    expect([filterValue('marcus'), filterValue(' Marcus Lee ')]).toEqual(['marcus', '"Marcus Lee"']);
  });
});

describe('completions for what was typed', () => {
  it.each<[string, string[], boolean]>([
    ['pri', ['Priya Nair', 'priya@lumen.example'], true],
    ['nai', ['Priya Nair'], true],
    ['PRÍ', ['Priya Nair'], true],
    ['lumen', ['Marcus Lee', 'marcus@lumen.example'], true],
    ['#prod', ['Product Team'], true],
    ['', ['Anyone'], true],
    ['ya', ['Priya Nair'], false],
  ])('%s in %j: %s', (typed, names, expected) => {
    expect(startsWithTyped(typed, ...names)).toBe(expected);
  });
});

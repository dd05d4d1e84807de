import { externalLinkAddress } from './externalLinks';

// The test page's own origin (http://localhost:3000).
const PAGE = window.location.origin;

function linkTo(href: string | null, inner = false): Element {
  const link = document.createElement('a');
  if (href !== null) link.setAttribute('href', href);
  const span = document.createElement('span');
  link.append(span);
  document.body.append(link);
  return inner ? span : link;
}

afterEach(() => document.body.replaceChildren());

describe('links that open in the system browser', () => {
  it.each<[string, string | null, string | null]>([
    ['another site over https', 'https://www.zelvo.test/register', 'https://www.zelvo.test/register'],
    ['another site over http', 'http://example.com/a?b=1#c', 'http://example.com/a?b=1#c'],
    ['the same host on another port', 'http://localhost:5173/login', 'http://localhost:5173/login'],
    ['a host that begins with ours', 'http://localhost.evil.test:3000/', 'http://localhost.evil.test:3000/'],
    ['our host over https', 'https://localhost:3000/', 'https://localhost:3000/'],
    ['our origin', `${PAGE}/chat`, null],
    ['a path within the client', '/settings', null],
    ['a fragment', '#top', null],
    ['mail', 'mailto:team@zelvo.test', null],
    ['script', 'javascript:alert(1)', null],
    ['a file', 'file:///etc/passwd', null],
    ['a link without an address', null, null],
    ['an address that does not parse', 'http://exa mple.com:99999/', null],
  ])('%s', (_case, href, expected) => {
    expect(externalLinkAddress(linkTo(href), PAGE)).toBe(expected);
  });

  it('finds the link around the element that was clicked', () => {
    expect(externalLinkAddress(linkTo('https://example.com/', true), PAGE)).toBe('https://example.com/');
  });

  it('leaves clicks outside links alone', () => {
    const button = document.createElement('button');
    document.body.append(button);
    expect(externalLinkAddress(button, PAGE)).toBeNull();
    expect(externalLinkAddress(null, PAGE)).toBeNull();
  });
});

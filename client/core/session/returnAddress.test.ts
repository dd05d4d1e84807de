import { isAllowedReturnAddress } from './returnAddress';

const PAGE = 'https://chat.zelvo.test';
const DOMAIN = 'zelvo.test';

describe('allowed return address', () => {
  it.each([
    ['a path on this page', '/settings?tab=sound', true],
    ['this page in full', 'https://chat.zelvo.test/library', true],
    ['the company domain itself', 'https://zelvo.test/apps', true],
    ['a subdomain of the company domain', 'https://projects.zelvo.test/p/1', true],
    ['a deeper subdomain', 'https://a.b.zelvo.test/', true],
    ['a local page', 'http://localhost:5173/done', true],
    ['a foreign host', 'https://evil.example/', false],
    ['a host that ends with the domain without a dot', 'https://evilzelvo.test/', false],
    ['the domain as a prefix of another host', 'https://zelvo.test.evil.example/', false],
    ['credentials naming the domain before a foreign host', 'https://zelvo.test@evil.example/', false],
    ['credentials naming this page before a foreign host', 'https://chat.zelvo.test@evil.example/', false],
    ['a protocol-relative foreign host', '//evil.example/path', false],
    ['backslashes that browsers read as a foreign host', '/\\evil.example/', false],
    ['a javascript address', 'javascript:alert(1)', false],
    ['a data address', 'data:text/html,<p>hi</p>', false],
    ['an unparsable address', 'http://[::1', false],
    ['localhost as a subdomain of a foreign host', 'https://localhost.evil.example/', false],
  ])('%s: %s → %s', (_name, address, allowed) => {
    expect(isAllowedReturnAddress(address, PAGE, DOMAIN)).toBe(allowed);
  });

  it('ignores the case of the host name', () => {
    expect(isAllowedReturnAddress('https://Projects.ZELVO.test/', PAGE, DOMAIN)).toBe(true);
  });
});

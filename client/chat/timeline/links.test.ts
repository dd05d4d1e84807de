import { splitLinks } from './links';

const text = (value: string) => ({ kind: 'text', text: value });
const link = (url: string, shown = url) => ({ kind: 'link', url, text: shown });

describe('links in a message', () => {
  it.each([
    ['See https://example.com/a).', [text('See '), link('https://example.com/a'), text(').')]],
    ['Docs: https://example.com/docs/ for you', [text('Docs: '), link('https://example.com/docs/'), text(' for you')]],
    ['"http://a.test/x?y=1&z=2", then', [text('"'), link('http://a.test/x?y=1&z=2'), text('", then')]],
    ['[https://a.test/b]', [text('['), link('https://a.test/b'), text(']')]],
    ['https://a.test<b>bold</b>', [link('https://a.test/', 'https://a.test'), text('<b>bold</b>')]],
    ['javascript:alert(1) and data:text/html,x', [text('javascript:alert(1) and data:text/html,x')]],
    ['http:// alone and https://.', [text('http:// alone and https://.')]],
    ['two lines\nhttps://a.test!', [text('two lines\n'), link('https://a.test/', 'https://a.test'), text('!')]],
    // An address the parser refuses stays text.
    ['port https://a.test:99999/x here', [text('port https://a.test:99999/x here')]],
  ])('split %j', (message, pieces) => {
    expect(splitLinks(message)).toEqual(pieces);
  });

  it.each([
    // Look-alike hosts read in their ASCII form; honest Unicode hosts as written.
    ['Cyrillic letters that look Latin', 'https://аррӏе.com/login', 'https://xn--80ak6aa92e.com/login', 'https://xn--80ak6aa92e.com/login'],
    ['one Cyrillic letter among Latin ones', 'https://pаypal.com', 'https://xn--pypal-4ve.com/', 'https://xn--pypal-4ve.com'],
    ['a symbol that looks like a slash', 'https://google.com⁄evil.example/x', 'https://google.xn--comevil-3d7c.example/x', 'https://google.xn--comevil-3d7c.example/x'],
    ['a German host', 'https://bücher.de/neu', 'https://xn--bcher-kva.de/neu', 'https://bücher.de/neu'],
    ['a Russian host', 'https://пример.рф/', 'https://xn--e1afmkfd.xn--p1ai/', 'https://пример.рф/'],
    ['a Japanese host', 'https://例え.jp', 'https://xn--r8jz45g.jp/', 'https://例え.jp'],
    // Nothing before the host but the host itself.
    ['user and password', 'https://ada:s3cret@intranet.example/wiki', 'https://intranet.example/wiki', 'https://intranet.example/wiki'],
    ['a host posing as the user', 'https://google.com@evil.example/', 'https://evil.example/', 'https://evil.example/'],
    ['a host and port posing as the user', 'https://google.com:443@evil.example', 'https://evil.example/', 'https://evil.example'],
    ['a backslash the parser reads as a slash', 'https://evil.example\\@google.com', 'https://evil.example/@google.com', 'https://evil.example/@google.com'],
    ['an escaped dot in the host', 'https://google.com%2eevil.example/', 'https://google.com.evil.example/', 'https://google.com.evil.example/'],
    ['extra slashes before the host', 'https:///evil.example/x', 'https://evil.example/x', 'https://evil.example/x'],
    ['a port, query and fragment', 'https://a.test:8443/p?q=1#top', 'https://a.test:8443/p?q=1#top', 'https://a.test:8443/p?q=1#top'],
  ])('%s: %s goes to %s and shows %s', (_case, address, url, shown) => {
    expect(splitLinks(`Open ${address} now`)).toEqual([text('Open '), link(url, shown), text(' now')]);
  });
});

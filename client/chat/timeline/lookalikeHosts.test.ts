import { isLookalikeHost } from './lookalikeHosts';

describe('hosts that could pass for another', () => {
  it.each([
    ['example.com', false],
    ['EXAMPLE.com', false],
    ['ＧＯＯＧＬＥ.com', false],
    ['bücher.de', false],
    ['xn--80ak6aa92e.com', false],
    ['пример.com', false],
    ['пример.рф', false],
    ['例え.jp', false],
    ['ドメイン名例.jp', false],
    ['日本語abc.jp', false],
    ['한국abc.kr', false],
    ['ελληνικά.gr', false],
    ['שלום.co.il', false],
    // A label mixing scripts.
    ['pаypal.com', true],
    ['münchen-ρ.de', true],
    ['shop.gооgle.com', true],
    // A label wholly of letters that look Latin, in another script.
    ['аррӏе.com', true],
    ['ѕсоре.com', true],
    ['ορυχ.com', true],
    ['օսհ.com', true],
    ['АРРӀЕ.COM', true],
    // ... unless the top-level label is in that script too.
    ['аре.рф', false],
    // Symbols and letters of scripts not used for names.
    ['ab⁄cd.com', true],
    ['ꮪꮯꮎꮲꭼ.com', true],
  ])('%s: %s', (host, lookalike) => {
    expect(isLookalikeHost(host)).toBe(lookalike);
  });
});

import { decodeTokenPayload, isTokenExpired, tokenIssuedAtMs } from './token';
import { makeToken } from './testing';

const NOW_MS = 1_800_000_000_000;
const nowSeconds = NOW_MS / 1000;

describe('token expiry', () => {
  it.each([
    ['expired a second ago', makeToken({ exp: nowSeconds - 1 }), true],
    ['expiring this very second', makeToken({ exp: nowSeconds }), false],
    ['expiring in a minute', makeToken({ exp: nowSeconds + 60 }), false],
    ['without exp', makeToken({ sub: 'u-1' }), false],
    ['with a string exp', makeToken({ exp: 'soon' }), false],
    ['with no payload segment', 'header-only', true],
    ['with a payload that is not base64', 'a.%%%.c', true],
    ['with a payload that is not JSON', `a.${btoa('not json')}.c`, true],
    ['with a JSON array payload', `a.${btoa('[1,2]')}.c`, true],
  ])('a token %s: expired = %s', (_name, token, expired) => {
    expect(isTokenExpired(token, NOW_MS)).toBe(expired);
  });

  it('compares with fractions of a second', () => {
    const token = makeToken({ exp: nowSeconds });
    expect(isTokenExpired(token, NOW_MS + 1)).toBe(true);
  });

  it('reads base64url payloads with - and _ and no padding', () => {
    // "?>" and "~~" encode to characters that differ between base64 and base64url.
    const token = makeToken({ note: '?>~~ü', iat: 5 });
    expect(token.split('.')[1]).toMatch(/[-_]/);
    expect(decodeTokenPayload(token)).toEqual({ note: '?>~~ü', iat: 5 });
    expect(tokenIssuedAtMs(token)).toBe(5000);
  });
});

import { pageNavigation } from '../env/navigation';
import { isSsoProbeUnderway, runSilentSsoProbe, takeTokenFromAddress, type PageAddress } from './webEntry';
import { awaitHandOff, makeToken, tokenIssued } from './testing';
import { SIGN_IN_STATE_KEY } from './signInHandOff';
import { SSO_PROBED_KEY, tokenStore } from './tokenStore';

const ORIGIN = 'https://chat.zelvo.test';
const WEB_APP = 'https://www.zelvo.test';

function pageAt(pathAndQuery: string): PageAddress {
  const url = new URL(pathAndQuery, ORIGIN);
  return { href: url.href, origin: url.origin, pathname: url.pathname, search: url.search, hash: url.hash };
}

describe('web-mode entry', () => {
  let replace: ReturnType<typeof vi.spyOn>;
  let replaceState: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    replace = vi.spyOn(pageNavigation, 'replace').mockImplementation(() => undefined);
    replaceState = vi.spyOn(window.history, 'replaceState').mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.restoreAllMocks();
    localStorage.clear();
    sessionStorage.clear();
  });

  describe('token intake', () => {
    it('stores the token this tab waits for and cleans the address bar, keeping the rest of the query', () => {
      expect(takeTokenFromAddress(pageAt(`/library?q=report&${awaitHandOff()}&token=abc#top`), 'zelvo.test')).toBe(false);
      expect(tokenStore.get()).toBe('abc');
      expect(replaceState).toHaveBeenCalledWith(null, '', '/library?q=report#top');
      expect(replace).not.toHaveBeenCalled();
    });

    it.each([
      ['a tab that sent nobody to sign in', () => '/?token=abc'],
      ['a tab whose sign-in sent another value', () => (awaitHandOff(), '/?sign_in_state=guessed&token=abc')],
      ['a second use of the same value', () => {
        const state = awaitHandOff();
        takeTokenFromAddress(pageAt(`/?${state}`), 'zelvo.test');
        return `/?${state}&token=abc`;
      }],
    ])('ignores a token in a link opened by %s, and still cleans the bar', (_name, address) => {
      takeTokenFromAddress(pageAt(address()), 'zelvo.test');
      expect(tokenStore.get()).toBeNull();
      expect(replaceState).toHaveBeenLastCalledWith(null, '', '/');
      expect(sessionStorage.getItem(SIGN_IN_STATE_KEY)).toBeNull();
    });

    it('leaves the bare path when nothing else was in the query', () => {
      takeTokenFromAddress(pageAt(`/?token=abc&${awaitHandOff()}`), 'zelvo.test');
      expect(replaceState).toHaveBeenCalledWith(null, '', '/');
    });

    it('goes on to an allowed return address', () => {
      const back = encodeURIComponent('https://projects.zelvo.test/p/7');
      expect(takeTokenFromAddress(pageAt(`/?token=abc&${awaitHandOff()}&sso_return=${back}`), 'zelvo.test')).toBe(true);
      expect(tokenStore.get()).toBe('abc');
      expect(replace).toHaveBeenCalledWith('https://projects.zelvo.test/p/7');
    });

    it('ignores a foreign return address but still keeps the token and cleans the bar', () => {
      const back = encodeURIComponent('https://evil.example/');
      expect(takeTokenFromAddress(pageAt(`/?token=abc&${awaitHandOff()}&sso_return=${back}`), 'zelvo.test')).toBe(false);
      expect(replace).not.toHaveBeenCalled();
      expect(tokenStore.get()).toBe('abc');
      expect(replaceState).toHaveBeenCalledWith(null, '', '/');
    });

    it('leaves an address without either parameter alone', () => {
      takeTokenFromAddress(pageAt('/settings?tab=1'), 'zelvo.test');
      expect(replaceState).not.toHaveBeenCalled();
      expect(tokenStore.get()).toBeNull();
    });
  });

  describe('silent sign-in probe', () => {
    it('leaves once for the web application with this address and a one-time value as the return', () => {
      runSilentSsoProbe(pageAt('/scrum?x=1'), WEB_APP);
      const state = sessionStorage.getItem(SIGN_IN_STATE_KEY);
      expect(state).toMatch(/^[0-9a-f]{32}$/);
      expect(replace).toHaveBeenCalledWith(`${WEB_APP}/sso/silent?return=${encodeURIComponent(`${ORIGIN}/scrum?x=1&sign_in_state=${state}`)}`);
      expect(sessionStorage.getItem(SSO_PROBED_KEY)).toBe('1');
      expect(isSsoProbeUnderway()).toBe(true);

      replace.mockClear();
      runSilentSsoProbe(pageAt('/'), WEB_APP);
      expect(replace).not.toHaveBeenCalled();
    });

    it.each([
      ['the address carries a token', () => pageAt('/?token=abc'), WEB_APP],
      ['the address carries a return address', () => pageAt('/?sso_return=%2F'), WEB_APP],
      ['the page is the web application itself', () => pageAt('/'), `${ORIGIN}/`],
      [
        'a usable token is stored',
        () => {
          tokenStore.set(tokenIssued(60_000));
          return pageAt('/');
        },
        WEB_APP,
      ],
    ])('is skipped when %s', (_name, page, webApp) => {
      runSilentSsoProbe(page(), webApp);
      expect(replace).not.toHaveBeenCalled();
    });

    it.each([
      ['expired', makeToken({ exp: 1 })],
      ['unreadable', 'not-a-token'],
    ])('runs as if signed out when the stored token is %s', (_name, token) => {
      tokenStore.set(token);
      runSilentSsoProbe(pageAt('/'), WEB_APP);
      expect(replace).toHaveBeenCalledTimes(1);
    });
  });
});

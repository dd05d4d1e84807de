import { pageNavigation } from '../env/navigation';
import { endpoints } from '../env/endpoints';
import { endSession } from './endSession';
import { SIGN_IN_STATE_KEY, SIGN_IN_STATE_PARAM } from './signInHandOff';
import { SSO_PROBED_KEY, TOKEN_KEY } from './tokenStore';

describe('endSession', () => {
  let assign: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    assign = vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.restoreAllMocks();
    localStorage.clear();
    sessionStorage.clear();
  });

  it('clears both storages except the silent sign-in marker, then loads the target', () => {
    localStorage.setItem(TOKEN_KEY, 't');
    localStorage.setItem('zelvo-v3-theme-v2', 'monokai');
    localStorage.setItem('zelvo-chat-notification-sound', '{}');
    localStorage.setItem('scrum-layout', 'list');
    sessionStorage.setItem(SSO_PROBED_KEY, '1');
    sessionStorage.setItem('draft', 'x');

    endSession('https://web.example/login');

    expect({ ...localStorage }).toEqual({});
    expect({ ...sessionStorage }).toEqual({ [SSO_PROBED_KEY]: '1' });
    expect(assign).toHaveBeenCalledWith('https://web.example/login');
  });

  it('going to the web sign-in, asks to come back here and waits for that one token', () => {
    endSession(endpoints.loginUrl);
    const target = new URL(assign.mock.calls[0]![0] as string);
    expect(`${target.origin}${target.pathname}`).toBe(endpoints.loginUrl);
    const back = new URL(target.searchParams.get('return')!);
    expect(back.href.startsWith(location.origin)).toBe(true);
    expect(back.searchParams.get(SIGN_IN_STATE_PARAM)).toBe(sessionStorage.getItem(SIGN_IN_STATE_KEY));
  });

  it('does not invent the marker when the tab never probed, and defaults to /login', () => {
    sessionStorage.setItem('draft', 'x');
    endSession();
    expect(sessionStorage.length).toBe(0);
    expect(assign).toHaveBeenCalledWith('/login');
  });
});

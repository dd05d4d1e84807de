import { pageNavigation } from '../env/navigation';
import { endSession } from './endSession';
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

  it('does not invent the marker when the tab never probed, and defaults to /login', () => {
    sessionStorage.setItem('draft', 'x');
    endSession();
    expect(sessionStorage.length).toBe(0);
    expect(assign).toHaveBeenCalledWith('/login');
  });
});

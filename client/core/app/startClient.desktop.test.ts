import type { DesktopHost } from '../env/environment';

// In the desktop host the environment is decided by the injected host object,
// present before any client module loads.
const invoke = vi.fn<DesktopHost['invoke']>(async () => undefined);
window.__ZELVO_HOST__ = { invoke, listen: async () => () => undefined, ready: Promise.resolve() };

const { startClient } = await import('./startClient');
const { environment } = await import('../env/environment');
const { endpoints } = await import('../env/endpoints');

describe('start-up in the desktop host', () => {
  const render = vi.fn();
  afterEach(() => {
    invoke.mockClear();
    render.mockReset();
    localStorage.clear();
    document.documentElement.classList.remove('layout-compact');
  });
  afterAll(() => {
    delete window.__ZELVO_HOST__;
  });

  it('signs in inside the app', () => {
    expect(environment.mode).toBe('desktop');
    expect(endpoints.loginUrl).toBe('/login');
  });

  it('asks the host once to open the panel when nobody is signed in, and lays out compactly', () => {
    startClient(render);
    expect(invoke.mock.calls).toEqual([['toggle_panel', {}]]);
    expect(document.documentElement).toHaveClass('layout-compact');
    expect(render).toHaveBeenCalledTimes(1);
  });

  it('leaves the panel closed when a token is stored', () => {
    localStorage.setItem('zelvo_token', 'tok');
    startClient(render);
    expect(invoke).not.toHaveBeenCalled();
  });
});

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

  // Opening the panel for a signed-out user is the desktop panel view's part,
  // once it listens to the panel's events.
  it.each([
    ['nobody is signed in', null],
    ['a token is stored', 'tok'],
  ])('lays out compactly and renders without a host command when %s', (_case, token) => {
    if (token !== null) localStorage.setItem('zelvo_token', token);
    startClient(render);
    expect(invoke).not.toHaveBeenCalled();
    expect(document.documentElement).toHaveClass('layout-compact');
    expect(render).toHaveBeenCalledTimes(1);
  });
});

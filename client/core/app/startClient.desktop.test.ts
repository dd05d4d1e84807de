import type { DesktopHost } from '../env/environment';

// In the desktop host the environment is decided by the injected host object,
// present before any client module loads.
const invoke = vi.fn<DesktopHost['invoke']>(async () => undefined);
// The handlers the page listens with, by event name, as the host keeps them.
const handlers = new Map<string, Set<(payload: unknown) => void>>();
const listen: DesktopHost['listen'] = async (name, handler) => {
  if (!handlers.has(name)) handlers.set(name, new Set());
  handlers.get(name)!.add(handler);
  return () => handlers.get(name)?.delete(handler);
};
const sendHostEvent = (name: string) => handlers.get(name)?.forEach((handler) => handler(null));
window.__ZELVO_HOST__ = { invoke, listen, ready: Promise.resolve() };

const { startClient } = await import('./startClient');
const { environment } = await import('../env/environment');
const { endpoints } = await import('../env/endpoints');

describe('start-up in the desktop host', () => {
  const render = vi.fn();
  afterEach(() => {
    invoke.mockClear();
    handlers.clear();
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

  it('tells the page when the system wakes from sleep, as the mobile shell does', async () => {
    startClient(render);
    const resumed = vi.fn();
    window.addEventListener('zelvo:resume', resumed);
    await vi.waitFor(() => expect(handlers.get('system:resume')?.size).toBe(1));
    sendHostEvent('system:sleep');
    expect(resumed).not.toHaveBeenCalled();
    sendHostEvent('system:resume');
    expect(resumed).toHaveBeenCalledTimes(1);
    window.removeEventListener('zelvo:resume', resumed);
  });
});

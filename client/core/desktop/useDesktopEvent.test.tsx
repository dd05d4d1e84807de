import { render } from '@testing-library/react';
import type { DesktopHost } from '../env/environment';

// The page runs in the desktop host: the host object is there before any
// client module loads.
const handlers = new Map<string, Set<(payload: unknown) => void>>();
let subscribed: () => void = () => undefined;
let subscription = Promise.resolve();
const listen = vi.fn<DesktopHost['listen']>(async (event, handler) => {
  await subscription;
  if (!handlers.has(event)) handlers.set(event, new Set());
  handlers.get(event)?.add(handler);
  return () => handlers.get(event)?.delete(handler);
});
window.__ZELVO_HOST__ = { invoke: async () => null, listen, ready: Promise.resolve() };
const { useDesktopEvent } = await import('./useDesktopEvent');

const emit = (event: string, payload: unknown) => handlers.get(event)?.forEach((handler) => handler(payload));
const settle = () => new Promise((r) => setTimeout(r));

function Listener({ onUnread }: { onUnread: (count: number) => void }) {
  useDesktopEvent('unread', onUnread);
  return null;
}

afterEach(() => {
  handlers.clear();
  subscription = Promise.resolve();
});
afterAll(() => {
  delete window.__ZELVO_HOST__;
});

describe('useDesktopEvent', () => {
  it('calls the handler given last, subscribes once, and stops on unmount', async () => {
    const first = vi.fn();
    const second = vi.fn();
    const view = render(<Listener onUnread={first} />);
    await settle();
    view.rerender(<Listener onUnread={second} />);
    emit('unread', 4);
    view.unmount();
    emit('unread', 5);
    expect(first).not.toHaveBeenCalled();
    expect(second.mock.calls).toEqual([[4]]);
    expect(listen).toHaveBeenCalledTimes(1);
  });

  it('undoes a subscription that completes after the view has gone', async () => {
    subscription = new Promise((resolve) => (subscribed = resolve));
    const handler = vi.fn();
    render(<Listener onUnread={handler} />).unmount();
    subscribed();
    await settle();
    expect(handlers.get('unread')?.size ?? 0).toBe(0);
    emit('unread', 1);
    expect(handler).not.toHaveBeenCalled();
  });
});

import { act, render, screen } from '@testing-library/react';

const handlers = new Map<string, (payload: unknown) => void>();
window.__ZELVO_HOST__ = {
  invoke: async () => null,
  listen: async (event, handler) => {
    handlers.set(event, handler);
    return () => handlers.delete(event);
  },
  ready: Promise.resolve(),
};
const { MonitorIndicator } = await import('./MonitorIndicator');

const flash = () => act(() => handlers.get('monitor:flash')?.(null));
const isFlashing = () => screen.getByRole('status').className.includes('flashing');

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});
afterAll(() => {
  delete window.__ZELVO_HOST__;
});

describe('the monitoring indicator', () => {
  it('says so, and flashes for 700 ms after each reading', async () => {
    render(<MonitorIndicator />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('status', { name: 'Monitored by Zelvo' })).toHaveTextContent('Monitored by Zelvo');
    expect(isFlashing()).toBe(false);

    flash();
    expect(isFlashing()).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(699));
    expect(isFlashing()).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(isFlashing()).toBe(false);

    // A second reading during a flash starts the 700 ms again.
    flash();
    await act(() => vi.advanceTimersByTimeAsync(500));
    flash();
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(isFlashing()).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(isFlashing()).toBe(false);
  });
});

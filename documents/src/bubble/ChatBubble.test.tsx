import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { resetThemeState, storeThemeInAnotherWindow } from '../../../client/workspace/themes/testing';

// The bubble document in the desktop host: the host object is there before
// any module loads; host events are played by the test.
const handlers = new Map<string, Set<(payload: unknown) => void>>();
const invoke = vi.fn(async (_command: string, _args?: Record<string, unknown>) => null);
window.__ZELVO_HOST__ = {
  invoke,
  listen: async (event, handler) => {
    if (!handlers.has(event)) handlers.set(event, new Set());
    handlers.get(event)?.add(handler);
    return () => handlers.get(event)?.delete(handler);
  },
  ready: Promise.resolve(),
};
const { ChatBubble } = await import('./ChatBubble');

const emit = (event: string, payload: unknown) => act(() => handlers.get(event)?.forEach((handler) => handler(payload)));
const settle = () => act(() => new Promise((r) => setTimeout(r)));

let reducedMotion = false;
const animations: Keyframe[][] = [];
const originalAnimate = HTMLElement.prototype.animate;

beforeEach(() => {
  reducedMotion = false;
  vi.stubGlobal('matchMedia', (query: string) => ({
    matches: query === '(prefers-reduced-motion: reduce)' && reducedMotion,
    addEventListener: () => undefined,
    removeEventListener: () => undefined,
  }));
  // jsdom has no Web Animations; record what the bubble asks to play.
  HTMLElement.prototype.animate = function (keyframes) {
    animations.push(keyframes as Keyframe[]);
    return {} as Animation;
  };
});
afterEach(() => {
  resetThemeState();
  handlers.clear();
  invoke.mockClear();
  animations.length = 0;
  HTMLElement.prototype.animate = originalAnimate;
  vi.unstubAllGlobals();
});
afterAll(() => {
  delete window.__ZELVO_HOST__;
});

describe('the chat bubble', () => {
  it('draws the stored accent and follows a theme chosen in the panel', () => {
    localStorage.setItem('zelvo-v3-theme-v2', 'monokai');
    render(<ChatBubble />);
    const bubble = screen.getByRole('button', { name: 'Open chat' });
    expect(bubble.style.getPropertyValue('--bubble-accent')).toBe('#a6e22e');

    storeThemeInAnotherWindow('vscode-dark');
    expect(bubble.style.getPropertyValue('--bubble-accent')).toBe('#0078d4');
  });

  it.each([
    ['rises from 2 to 5', [2, 5], false, 2],
    ['falls from 5 to 3', [5, 3], false, 1],
    ['stays at 4', [4, 4], false, 1],
    ['rises with reduced motion', [2, 5], true, 0],
  ])('wiggles as often as the count rises when it %s', async (_case, counts, reduced, wiggles) => {
    reducedMotion = reduced;
    render(<ChatBubble />);
    await settle();
    for (const count of counts) await emit('unread', count);
    expect(animations).toHaveLength(wiggles);
    expect(screen.getByRole('button', { name: `Open chat, ${counts.at(-1)} unread` })).toHaveTextContent(String(counts.at(-1)));
  });

  it('turns the wiggle through the stated angles and sizes', async () => {
    render(<ChatBubble />);
    await settle();
    await emit('unread', 1);
    expect(animations[0]?.map((frame) => frame.transform)).toEqual([
      'rotate(0deg) scale(1)',
      'rotate(-16deg) scale(1.14)',
      'rotate(13deg) scale(1.02)',
      'rotate(-9deg) scale(1.08)',
      'rotate(5deg) scale(1)',
      'rotate(0deg) scale(1)',
    ]);
  });

  it('asks the host to toggle the panel when activated, and drops the badge at 0', async () => {
    render(<ChatBubble />);
    await settle();
    await emit('unread', 3);
    await emit('unread', 0);
    await userEvent.click(screen.getByRole('button', { name: 'Open chat' }));
    // The first call reads whether notifications are paused.
    expect(invoke.mock.calls).toEqual([['notification_quiet', {}], ['toggle_panel', {}]]);
  });

  it('marks paused notifications with their end for screen readers, from the start and as the host tells', async () => {
    const end = new Date(2026, 11, 16, 10, 30).getTime();
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 11, 16, 10, 0));
    invoke.mockImplementationOnce(async () => ({ pausedUntil: end, inhibited: false }) as never);
    render(<ChatBubble />);
    await settle();
    expect(screen.getByRole('status')).toHaveTextContent(/^Notifications paused until 10:30/);
    expect(screen.getByTestId('paused-mark')).toBeInTheDocument();

    await emit('notifications:quiet', { pausedUntil: null, inhibited: false });
    expect(screen.getByRole('status')).toHaveTextContent('');
    expect(screen.queryByTestId('paused-mark')).toBeNull();
    // The desktop's own do-not-disturb is not the user's pause: no mark.
    await emit('notifications:quiet', { pausedUntil: null, inhibited: true });
    expect(screen.queryByTestId('paused-mark')).toBeNull();
    await emit('notifications:quiet', { pausedUntil: new Date(2026, 11, 17, 9, 0).getTime(), inhibited: false });
    expect(screen.getByRole('status')).toHaveTextContent(/^Notifications paused until tomorrow, 9:00/);
    vi.useRealTimers();
  });
});

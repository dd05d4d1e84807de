import { act, render } from '@testing-library/react';
import { MemoryRouter, useNavigate } from 'react-router';
import { stubChatServer, type FakeServer } from '../testing/fakeServer';
import { HEARTBEAT_INTERVAL_MS, REFRESH_CHECK_INTERVAL_MS, SessionKeepers } from './SessionKeepers';
import { makeToken, tokenIssued } from './testing';
import { TOKEN_REFRESH_AGE_MS } from './tokenRefresher';
import { tokenStore } from './tokenStore';

const NOW = new Date('2026-12-15T09:00:00Z').getTime();
const MINUTE = 60_000;

let go: (path: string) => void = () => undefined;
function Navigator() {
  const navigate = useNavigate();
  go = (path) => navigate(path);
  return null;
}

const renderKeepers = () =>
  render(
    <MemoryRouter initialEntries={['/library']}>
      <Navigator />
      <SessionKeepers />
    </MemoryRouter>,
  );

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

describe('session keepers', () => {
  let server: FakeServer;
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(NOW);
    server = stubChatServer();
    server.on('POST /auth/refresh', () => Response.json({ token: tokenIssued(0, Date.now()) }));
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    localStorage.clear();
  });

  describe('heartbeat', () => {
    it('beats at once and every 30 s while the token is unexpired, then stops', async () => {
      const token = makeToken({ iat: NOW / 1000, exp: NOW / 1000 + 45 });
      tokenStore.set(token);
      renderKeepers();
      await advance(0);
      expect(server.requestsTo('POST /api/analytics/heartbeat')).toHaveLength(1);
      await advance(HEARTBEAT_INTERVAL_MS);
      expect(server.requestsTo('POST /api/analytics/heartbeat')).toHaveLength(2);
      await advance(HEARTBEAT_INTERVAL_MS * 3);
      expect(server.requestsTo('POST /api/analytics/heartbeat')).toHaveLength(2);
      expect(server.requestsTo('POST /api/analytics/heartbeat')[0]!.headers).toEqual({
        'Content-Type': 'application/json',
        Authorization: `Bearer ${token}`,
      });
    });

    it.each([
      ['no token', null],
      ['an unreadable token', 'garbage'],
      ['an expired token', makeToken({ exp: NOW / 1000 - 1 })],
    ])('is not sent with %s', async (_name, token) => {
      if (token !== null) tokenStore.set(token);
      renderKeepers();
      await advance(HEARTBEAT_INTERVAL_MS * 2);
      expect(server.requestsTo('POST /api/analytics/heartbeat')).toHaveLength(0);
    });
  });

  it('logs a page view on the first render and on every change of path, signed in or not', async () => {
    renderKeepers();
    await advance(0);
    act(() => go('/scrum'));
    tokenStore.set('tok');
    act(() => go('/settings'));
    await advance(0);
    const views = server.requestsTo('POST /api/analytics/log');
    expect(views.map((view) => view.body)).toEqual(
      ['/library', '/scrum', '/settings'].map((path) => ({ event: 'page.view', category: 'navigation', resourceMeta: { path } })),
    );
    expect(views[0]!.headers.Authorization).toBeUndefined();
    expect(views[2]!.headers.Authorization).toBe('Bearer tok');
  });

  describe('token renewal', () => {
    it('renews a day-old token at mount', async () => {
      tokenStore.set(tokenIssued(TOKEN_REFRESH_AGE_MS, NOW));
      renderKeepers();
      await advance(0);
      expect(server.requestsTo('POST /auth/refresh')).toHaveLength(1);
    });

    it.each([
      ['the hourly check', () => advance(REFRESH_CHECK_INTERVAL_MS - MINUTE)],
      [
        'the page becoming visible',
        async () => {
          await advance(MINUTE);
          document.dispatchEvent(new Event('visibilitychange'));
          await advance(0);
        },
      ],
      [
        'the browser coming back online',
        async () => {
          await advance(MINUTE);
          window.dispatchEvent(new Event('online'));
          await advance(0);
        },
      ],
    ])('leaves a token of 23 h 59 min and renews it at %s once it is a day old', async (_name, trigger) => {
      tokenStore.set(tokenIssued(TOKEN_REFRESH_AGE_MS - MINUTE, NOW));
      renderKeepers();
      await advance(MINUTE);
      expect(server.requestsTo('POST /auth/refresh')).toHaveLength(0);
      await trigger();
      expect(server.requestsTo('POST /auth/refresh')).toHaveLength(1);
    });
  });
});

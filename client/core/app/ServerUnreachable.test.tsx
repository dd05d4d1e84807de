import { act, fireEvent, screen } from '@testing-library/react';
import { pageNavigation } from '../env/navigation';
import { FIRST_LOAD_LIMIT_MS, FIRST_LOAD_RETRY_MS } from '../session/SessionProvider';
import { makeUser } from '../session/testing';
import { tokenStore } from '../session/tokenStore';
import { stubChatServer, type FakeServer } from '../testing/fakeServer';
import { useFakeTimersWithTestingLibrary } from '../testing/fakeTimers';
import { renderClient } from '../testing/renderClient';

const START = new Date('2026-12-16T09:15:00.000Z');
const clock = (ms: number) => new Date(ms).toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit', second: '2-digit' });
const MESSAGE = "Can't reach the chat server — retrying…";

describe('the first load with the chat server out of reach', () => {
  let server: FakeServer;
  let answer: () => Response | Promise<Response>;

  beforeEach(() => {
    useFakeTimersWithTestingLibrary();
    vi.setSystemTime(START);
    server = stubChatServer();
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
    tokenStore.set('tok');
    server.on('GET /auth/me', () => answer());
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
  });

  const attempts = () => server.requestsTo('GET /auth/me').length;
  const settle = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));

  it.each<[string, () => Promise<Response>, number]>([
    ['refused', () => Promise.reject(new TypeError('Failed to fetch')), 0],
    ['failing with a server error', async () => Response.json({ error: 'down' }, { status: 502 }), 0],
    ['hanging without an answer', () => new Promise<Response>(() => undefined), FIRST_LOAD_LIMIT_MS],
  ])('says so instead of an endless spinner when %s, with the next attempt’s time, and tries again', async (_name, failure, waited) => {
    answer = failure;
    renderClient();
    expect(screen.getByRole('status', { name: 'Loading' })).toBeInTheDocument();
    await settle(waited);
    expect(screen.getByRole('alert')).toHaveTextContent(MESSAGE);
    const next = START.getTime() + waited + FIRST_LOAD_RETRY_MS;
    expect(screen.getByText(/^Next attempt at/)).toHaveTextContent(`Next attempt at ${clock(next)}`);
    expect(screen.queryByRole('status', { name: 'Loading' })).toBeNull();

    answer = async () => Response.json(makeUser({ fullName: 'Priya Nair' }));
    await settle(FIRST_LOAD_RETRY_MS);
    expect(attempts()).toBe(2);
    expect(await screen.findByRole('heading', { name: 'Chat page' })).toBeInTheDocument();
    expect(screen.queryByText(MESSAGE)).toBeNull();
  });

  it('"Retry now" tries at once, says it is trying, and shows the new next attempt when that fails too', async () => {
    answer = () => Promise.reject(new TypeError('Failed to fetch'));
    renderClient();
    await settle();
    await settle(1000);

    let release: (response: Response) => void = () => undefined;
    answer = () => new Promise<Response>((resolve) => (release = resolve));
    fireEvent.click(screen.getByRole('button', { name: 'Retry now' }));
    expect(attempts()).toBe(2);
    expect(screen.getByText('Trying now…')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Retry now' })).toBeDisabled();

    await act(async () => release(Response.json({ error: 'down' }, { status: 503 })));
    await settle();
    expect(screen.getByText(/^Next attempt at/)).toHaveTextContent(clock(START.getTime() + 1000 + FIRST_LOAD_RETRY_MS));
    // The timed attempt was replaced by the one asked for, not added to it.
    await settle(FIRST_LOAD_RETRY_MS - 1);
    expect(attempts()).toBe(2);
  });
});

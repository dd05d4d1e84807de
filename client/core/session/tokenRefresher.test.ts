import { checkTokenRefresh, TOKEN_REFRESH_AGE_MS } from './tokenRefresher';
import { tokenIssued } from './testing';
import { tokenStore } from './tokenStore';

const NOW = 1_800_000_000_000;
const MINUTE = 60_000;

function deferredResponse() {
  let answer!: (response: Response) => void;
  const response = new Promise<Response>((resolve) => {
    answer = resolve;
  });
  return { response, answer: (token: string) => answer(Response.json({ token })) };
}

describe('token refresh check', () => {
  const fetchMock = vi.fn<typeof fetch>();
  beforeEach(() => {
    vi.stubGlobal('fetch', fetchMock);
    fetchMock.mockImplementation(async () => Response.json({ token: 'renewed' }));
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    fetchMock.mockReset();
    localStorage.clear();
  });

  it.each([
    ['23 h 59 min old', TOKEN_REFRESH_AGE_MS - MINUTE, false],
    ['24 h old', TOKEN_REFRESH_AGE_MS, true],
    ['three days old', 3 * TOKEN_REFRESH_AGE_MS, true],
  ])('a token %s is renewed: %s', async (_name, age, renewed) => {
    const token = tokenIssued(age, NOW);
    tokenStore.set(token);
    await checkTokenRefresh(() => NOW);
    expect(tokenStore.get()).toBe(renewed ? 'renewed' : token);
    if (renewed) {
      const [url, init] = fetchMock.mock.calls[0]!;
      expect(url).toMatch(/\/auth\/refresh$/);
      expect(init?.method).toBe('POST');
      expect(init?.headers).toEqual({ 'Content-Type': 'application/json', Authorization: `Bearer ${token}` });
    } else {
      expect(fetchMock).not.toHaveBeenCalled();
    }
  });

  it('discards the answer when the user signed out meanwhile', async () => {
    tokenStore.set(tokenIssued(TOKEN_REFRESH_AGE_MS, NOW));
    const pending = deferredResponse();
    fetchMock.mockImplementation(() => pending.response);
    const check = checkTokenRefresh(() => NOW);
    localStorage.clear();
    pending.answer('renewed');
    await check;
    expect(tokenStore.get()).toBeNull();
  });

  it('discards the answer when another sign-in replaced the token meanwhile', async () => {
    tokenStore.set(tokenIssued(TOKEN_REFRESH_AGE_MS, NOW));
    const pending = deferredResponse();
    fetchMock.mockImplementation(() => pending.response);
    const check = checkTokenRefresh(() => NOW);
    tokenStore.set('other');
    pending.answer('renewed');
    await check;
    expect(tokenStore.get()).toBe('other');
  });

  it('sends one renewal at a time and allows the next once it settled', async () => {
    tokenStore.set(tokenIssued(TOKEN_REFRESH_AGE_MS, NOW));
    const pending = deferredResponse();
    fetchMock.mockImplementationOnce(() => pending.response);
    const first = checkTokenRefresh(() => NOW);
    await checkTokenRefresh(() => NOW);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    pending.answer(tokenIssued(TOKEN_REFRESH_AGE_MS, NOW));
    await first;
    await checkTokenRefresh(() => NOW);
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['the network fails', () => Promise.reject(new TypeError('Failed to fetch'))],
    ['the server refuses', async () => Response.json({ error: 'no' }, { status: 500 })],
    ['the answer has no token', async () => Response.json({ ok: true })],
  ])('keeps the old token quietly when %s', async (_name, answer) => {
    const token = tokenIssued(TOKEN_REFRESH_AGE_MS, NOW);
    tokenStore.set(token);
    fetchMock.mockImplementation(answer);
    await checkTokenRefresh(() => NOW);
    expect(tokenStore.get()).toBe(token);
    // and the in-flight mark is gone
    fetchMock.mockImplementation(async () => Response.json({ token: 'renewed' }));
    await checkTokenRefresh(() => NOW);
    expect(tokenStore.get()).toBe('renewed');
  });

  it('never renews an expired token', async () => {
    tokenStore.set(tokenIssued(31 * TOKEN_REFRESH_AGE_MS, NOW));
    await checkTokenRefresh(() => NOW);
    expect(fetchMock).not.toHaveBeenCalled();
  });
});

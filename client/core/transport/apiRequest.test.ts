import { pageNavigation } from '../env/navigation';
import { tokenStore } from '../session/tokenStore';
import { api, apiRequest } from './apiRequest';
import { ApiError } from './ApiError';
import { channels, library, messages } from './catalogue';

const fetchMock = vi.fn<typeof fetch>();
const html500 = '<!doctype html><html><body><h1>Internal Server Error</h1></body></html>';

function failureOf(call: Promise<unknown>): Promise<ApiError> {
  return call.then(
    () => {
      throw new Error('the call succeeded');
    },
    (error: unknown) => {
      if (!(error instanceof ApiError)) throw error;
      return error;
    },
  );
}

describe('JSON request wrapper', () => {
  let assign: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    vi.stubGlobal('fetch', fetchMock);
    assign = vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
    tokenStore.set('tok');
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    fetchMock.mockReset();
    localStorage.clear();
    sessionStorage.clear();
  });

  it('sends the JSON type and the bearer token on a bodiless GET, with credentials', async () => {
    fetchMock.mockResolvedValue(Response.json({ data: [] }));
    await api.get('/api/chat/users');
    const [url, init] = fetchMock.mock.calls[0]!;
    expect(url).toBe(`${__ZELVO_SETTINGS__.apiOrigin}/api/chat/users`);
    expect(init).toMatchObject({
      method: 'GET',
      credentials: 'include',
      headers: { 'Content-Type': 'application/json', Authorization: 'Bearer tok' },
    });
    expect(init?.body).toBeUndefined();
  });

  it('lets the caller override headers, and omits Authorization without a token', async () => {
    localStorage.clear();
    fetchMock.mockResolvedValue(Response.json({}));
    await apiRequest('/x', { headers: { 'Content-Type': 'text/plain', 'X-Extra': '1' } });
    expect(fetchMock.mock.calls[0]![1]?.headers).toEqual({ 'Content-Type': 'text/plain', 'X-Extra': '1' });
  });

  it.each([
    ['post', 'POST'],
    ['put', 'PUT'],
    ['patch', 'PATCH'],
  ] as const)('%s serialises its body as JSON', async (verb, method) => {
    fetchMock.mockResolvedValue(Response.json({ data: 1 }));
    await expect(api[verb]('/p', { name: 'Ops', tags: ['a'] })).resolves.toEqual({ data: 1 });
    expect(fetchMock.mock.calls[0]![1]).toMatchObject({ method, body: '{"name":"Ops","tags":["a"]}' });
  });

  it.each([
    ['an HTML 500 page', () => new Response(html500, { status: 500, headers: { 'content-type': 'text/html' } }), 'server', 'Request failed: 500'],
    ['a 403 with an error text', () => Response.json({ error: 'Only admins can do that.' }, { status: 403 }), 'server', 'Only admins can do that.'],
    ['a 404 whose error is not a string', () => Response.json({ error: { code: 1 } }, { status: 404 }), 'server', 'Request failed: 404'],
    ['an empty 200', () => new Response('', { status: 200 }), 'parse', expect.stringMatching(/JSON/)],
    ['a 204', () => new Response(null, { status: 204 }), 'parse', expect.stringMatching(/JSON/)],
    ['a 200 with HTML', () => new Response(html500, { status: 200 }), 'parse', expect.any(String)],
  ])('fails on %s with kind %s', async (_name, answer, kind, message) => {
    fetchMock.mockResolvedValue(answer());
    const error = await failureOf(api.get('/api/x'));
    expect(error).toMatchObject({ kind, message });
    expect(assign).not.toHaveBeenCalled();
  });

  it.each([
    ['8', 8],
    [' 30 ', 30],
    ['Wed, 21 Oct 2026 07:28:00 GMT', undefined],
    ['soon', undefined],
    [null, undefined],
  ])('reads a Retry-After of %j on a refusal as %j seconds', async (header, seconds) => {
    fetchMock.mockResolvedValue(Response.json({ error: 'Slow down.' }, { status: 429, headers: header === null ? {} : { 'Retry-After': header } }));
    const error = await failureOf(api.post('/x', {}));
    expect([error.status, error.message, error.retryAfterSeconds]).toEqual([429, 'Slow down.', seconds]);
  });

  it('fails with kind network when nothing answers', async () => {
    fetchMock.mockRejectedValue(new TypeError('net::ERR_CONNECTION_REFUSED'));
    expect(await failureOf(api.delete('/api/x'))).toMatchObject({ kind: 'network', message: 'Failed to fetch' });
  });

  it('ends the session on 401 before failing', async () => {
    localStorage.setItem('zelvo-v3-theme-v2', 'monokai');
    sessionStorage.setItem('zelvo_sso_probed', '1');
    fetchMock.mockResolvedValue(Response.json({ error: 'Sign in again.' }, { status: 401 }));
    expect(await failureOf(api.get('/api/x'))).toMatchObject({ kind: 'unauthorized', message: 'UNAUTHORIZED' });
    expect(assign).toHaveBeenCalledWith(expect.stringMatching(/\/login\?return=/));
    expect(localStorage.length).toBe(0);
    expect(sessionStorage.getItem('zelvo_sso_probed')).toBe('1');
  });
});

describe('API groups', () => {
  beforeEach(() => vi.stubGlobal('fetch', fetchMock));
  afterEach(() => {
    vi.unstubAllGlobals();
    fetchMock.mockReset();
  });

  const requested = () => {
    const [url, init] = fetchMock.mock.calls[0]!;
    return `${init?.method} ${String(url).slice(__ZELVO_SETTINGS__.apiOrigin.length)}`;
  };

  it.each([
    ['channels.list()', () => channels.list(), 'GET /api/chat/channels'],
    ['channels.list({ archived })', () => channels.list({ archived: true }), 'GET /api/chat/channels?archived=true'],
    ['messages.list with a cursor', () => messages.list('c1', '2026-01-01T00:00:00.000Z|m 1'), 'GET /api/chat/channels/c1/messages?before=2026-01-01T00%3A00%3A00.000Z%7Cm%201'],
    ['channels.markRead', () => channels.markRead('c1'), 'POST /api/chat/channels/c1/read'],
    ['channels.setAdmin', () => channels.setAdmin('c1', 'u2', true), 'PATCH /api/chat/channels/c1/members/u2'],
    ['an id with separators', () => channels.removeMember('c/1', '../u?x=1'), 'DELETE /api/chat/channels/c%2F1/members/..%2Fu%3Fx%3D1'],
  ])('%s calls %s and answers the data member', async (_name, call, line) => {
    fetchMock.mockResolvedValue(Response.json({ data: ['x'] }));
    await expect(call()).resolves.toEqual(['x']);
    expect(requested()).toBe(line);
  });

  it.each(['', '.', '..'])('refuses %j as an id rather than call another path', async (bad) => {
    await expect(messages.remove(bad)).rejects.toThrow(TypeError);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('builds the library query from non-empty filter fields and answers items with hasMore', async () => {
    fetchMock.mockResolvedValue(Response.json({ data: [{ id: 'f1' }], meta: { hasMore: true } }));
    await expect(library.list({ q: 'plan b', kind: '', before: undefined, limit: 30 })).resolves.toEqual({
      items: [{ id: 'f1' }],
      hasMore: true,
    });
    expect(requested()).toBe('GET /api/chat/library?q=plan+b&limit=30');
  });
});

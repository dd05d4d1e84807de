import { pageNavigation } from '../env/navigation';
import { tokenStore } from '../session/tokenStore';
import { ApiError } from './ApiError';
import { apiTransfer, downloadFile, uploadFile } from './apiTransfer';
import { FakeXhr, lastRequest } from './testing';

describe('transfer wrapper', () => {
  let assign: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    vi.stubGlobal('XMLHttpRequest', FakeXhr);
    assign = vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
    tokenStore.set('tok');
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
  });

  it('uploads a form with the file and the token but no content type of its own, reporting progress', async () => {
    const progress = vi.fn();
    const file = new File(['hello'], 'notes.txt', { type: 'text/plain' });
    const done = uploadFile('/api/chat/attachments/upload', file, progress);
    const request = lastRequest();
    expect(request).toMatchObject({ method: 'POST', withCredentials: true, responseType: 'arraybuffer' });
    expect(request.headers).toEqual({ Authorization: 'Bearer tok' });
    const sent = (request.sent as FormData).get('file') as File;
    expect([sent.name, sent.type]).toEqual(['notes.txt', 'text/plain']);

    request.upload.emit('progress', { lengthComputable: false, loaded: 3 });
    request.upload.emit('progress', { lengthComputable: true, loaded: 1, total: 4 });
    request.answer(201, '{"data":{"id":"a1"}}');
    await expect(done).resolves.toEqual({ data: { id: 'a1' } });
    expect(progress.mock.calls).toEqual([[0.25]]);
  });

  it('downloads the raw bytes with download progress', async () => {
    const progress = vi.fn();
    const done = downloadFile('/api/chat/attachments/a1/download', progress);
    lastRequest().emit('progress', { lengthComputable: true, loaded: 2, total: 2 });
    lastRequest().answer(200, new Uint8Array([0, 255, 7]));
    expect(new Uint8Array(await done)).toEqual(new Uint8Array([0, 255, 7]));
    expect(progress).toHaveBeenCalledWith(1);
  });

  it.each([
    ['a JSON refusal', 413, '{"error":"The file is too large."}', 'The file is too large.'],
    ['an HTML refusal', 502, '<html>Bad gateway</html>', 'Request failed: 502'],
  ])('fails on %s with kind server', async (_name, status, body, message) => {
    const done = apiTransfer('POST', '/api/chat/library/upload');
    lastRequest().answer(status, body);
    await expect(done).rejects.toMatchObject({ kind: 'server', message });
  });

  it('fails with kind network when the connection fails', async () => {
    const done = apiTransfer('GET', '/x');
    lastRequest().emit('error');
    await expect(done).rejects.toMatchObject({ kind: 'network', message: 'Failed to fetch' });
  });

  it('fails with kind parse when an upload answers something that is not JSON', async () => {
    const done = uploadFile('/auth/me/avatar', new File(['x'], 'me.png'));
    lastRequest().answer(200, '');
    await expect(done).rejects.toBeInstanceOf(ApiError);
    await expect(done).rejects.toMatchObject({ kind: 'parse' });
  });

  it('ends the session on a 401 just like a JSON call', async () => {
    const done = uploadFile('/api/chat/library/upload', new File(['x'], 'a.txt'));
    lastRequest().answer(401, '{"error":"expired"}');
    await expect(done).rejects.toMatchObject({ kind: 'unauthorized' });
    expect(tokenStore.get()).toBeNull();
    expect(assign).toHaveBeenCalledTimes(1);
  });
});

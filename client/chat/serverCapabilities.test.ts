import { beforeEach, describe, expect, it, vi } from 'vitest';

const get = vi.fn();
vi.mock('../core/transport/catalogue', () => ({ capabilities: { get: () => get() } }));

const fresh = async () => (await import('./serverCapabilities')).serverCapabilities;

describe('the server’s capabilities', () => {
  beforeEach(() => {
    vi.resetModules();
    get.mockReset();
  });

  it('are asked once for every feature of the page, and keep only what is offered', async () => {
    get.mockResolvedValue({ search: true, presence: true, typing: false, postingLimit: 'yes' });
    const ask = await fresh();
    const [first, second] = await Promise.all([ask(), ask()]);
    expect(await ask()).toEqual({ search: true, presence: true });
    expect(first).toBe(second);
    expect(get).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a server without the answer (404) is not asked again', 404, 1],
    ['a failed question is asked again next time', 503, 2],
  ])('%s', async (_name, status, asks) => {
    get.mockRejectedValue(Object.assign(new Error('no'), { status }));
    const ask = await fresh();
    expect(await ask()).toEqual({});
    expect(await ask()).toEqual({});
    expect(get).toHaveBeenCalledTimes(asks);
  });
});

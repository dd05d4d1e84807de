import https from 'node:https';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { isPublicAddress, publicLookup } from '../src/http/publicAddress.js';
import { startPushService, type PushServiceStandIn } from './support/pushService.js';

// What a push may reach: public addresses only, judged again on the addresses a name resolves to
// when the socket connects.

let service: PushServiceStandIn;
beforeAll(async () => {
  service = await startPushService();
});
afterAll(() => service.close());

describe('public addresses', () => {
  it.each([
    ['8.8.8.8', true],
    ['142.250.74.106', true],
    ['2606:4700::1111', true],
    ['127.0.0.1', false],
    ['127.8.9.10', false],
    ['10.0.0.1', false],
    ['172.16.0.1', false],
    ['172.31.255.255', false],
    ['172.32.0.1', true],
    ['192.168.0.1', false],
    ['169.254.169.254', false],
    ['100.64.0.1', false],
    ['0.0.0.0', false],
    ['224.0.0.1', false],
    ['255.255.255.255', false],
    ['::1', false],
    ['::', false],
    ['::ffff:127.0.0.1', false],
    ['::ffff:7f00:1', false],
    ['::ffff:8.8.8.8', true],
    ['fd12:3456::1', false],
    ['fe80::1', false],
    ['ff02::1', false],
    ['2001:db8::1', false],
    ['push.example', false],
  ])('%s is public: %s', (address, expected) => {
    expect(isPublicAddress(address)).toBe(expected);
  });

  it('refuses a connection to a name that resolves to this machine, which an unguarded agent reaches', async () => {
    const request = (agent: https.Agent) =>
      new Promise<number | string>((resolve) => {
        https
          .request(`${service.origin}/push/none`, { method: 'POST', agent }, (response) => {
            response.resume();
            resolve(response.statusCode ?? 0);
          })
          .on('error', (error: NodeJS.ErrnoException) => resolve(error.code ?? error.message))
          .end();
      });
    expect(await request(new https.Agent({ ...service.agent.options }))).toBe(404);
    expect(await request(new https.Agent({ ...service.agent.options, lookup: publicLookup }))).toBe('ENOTPUBLIC');
  });
});

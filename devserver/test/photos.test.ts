import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { MARCUS, PRIYA, startTestServer, type Json, type TestServer } from './support/server.js';

let t: TestServer;
let priya: string;
let marcus: string;
beforeAll(async () => {
  t = await startTestServer();
  [priya, marcus] = [await t.signIn(PRIYA), await t.signIn(MARCUS)];
});
afterAll(() => t.close());

const PNG = Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex');
const storedFiles = () => fs.readdirSync(path.join(t.dataDir, 'files')).sort();

/** A photo upload sent in two halves: the form's head now, the picture and the closing boundary when `finish` is called. */
function uploadInTwoHalves(route: string, token: string) {
  const boundary = 'photo-boundary';
  const head = `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="me.png"\r\nContent-Type: image/png\r\n\r\n`;
  const tail = Buffer.concat([PNG, Buffer.from(`\r\n--${boundary}--\r\n`)]);
  const { port } = new URL(t.server.url);
  const request = http.request({
    host: 'localhost',
    port,
    method: 'POST',
    path: route,
    headers: {
      authorization: `Bearer ${token}`,
      'content-type': `multipart/form-data; boundary=${boundary}`,
      'content-length': Buffer.byteLength(head) + tail.length,
    },
  });
  const answer = new Promise<{ status: number; body: Json }>((resolve, reject) => {
    request.on('response', (response) => {
      let text = '';
      response.on('data', (chunk: Buffer) => (text += chunk.toString()));
      response.on('end', () => resolve({ status: response.statusCode!, body: JSON.parse(text) }));
    });
    request.on('error', reject);
  });
  request.write(head);
  return {
    finish: () => {
      request.end(tail);
      return answer;
    },
  };
}

describe('photo uploads', () => {
  it('keeps exactly one file when three profile photos arrive at once, the one the profile names', async () => {
    const before = storedFiles();
    const uploads = [0, 1, 2].map(() => uploadInTwoHalves('/auth/me/avatar', priya));
    const answers = await Promise.all(uploads.map((upload) => upload.finish()));
    expect(answers.map((a) => a.status)).toEqual([200, 200, 200]);
    const current = (await t.call('GET', '/auth/me', { token: priya })).body.avatarUrl as string;
    expect(storedFiles().filter((name) => !before.includes(name))).toEqual([path.basename(current)]);

    // Replacing it again leaves the new one only.
    const again = await uploadInTwoHalves('/auth/me/avatar', priya).finish();
    expect(storedFiles().filter((name) => !before.includes(name))).toEqual([path.basename(again.body.avatarUrl)]);
  });

  it('refuses a group photo whose uploader stopped being a group admin during the upload, and keeps nothing of it', async () => {
    const group = (
      await t.call('POST', '/api/chat/channels', { token: priya, body: { type: 'GROUP', name: 'Photo admins', memberIds: [t.userId(MARCUS)] } })
    ).body.data.id;
    await t.call('PATCH', `/api/chat/channels/${group}/members/${t.userId(MARCUS)}`, { token: priya, body: { isAdmin: true } });
    const before = storedFiles();

    const upload = uploadInTwoHalves(`/api/chat/channels/${group}/avatar`, marcus);
    // Let the head reach the server and pass the rights check before the demotion.
    await new Promise((resolve) => setTimeout(resolve, 100));
    await t.call('PATCH', `/api/chat/channels/${group}/members/${t.userId(MARCUS)}`, { token: priya, body: { isAdmin: false } });
    const answer = await upload.finish();

    expect([answer.status, answer.body.error]).toEqual([403, 'Only group admins can do that.']);
    expect(storedFiles()).toEqual(before);
    const channel = (await t.call('GET', '/api/chat/channels', { token: priya })).body.data.find((c: Json) => c.id === group);
    expect(channel.avatarUrl).toBeNull();
  });

  it('replaces a group photo and removes the one it replaced', async () => {
    const group = (
      await t.call('POST', '/api/chat/channels', { token: priya, body: { type: 'GROUP', name: 'Photo swap', memberIds: [t.userId(MARCUS)] } })
    ).body.data.id;
    const first = await uploadInTwoHalves(`/api/chat/channels/${group}/avatar`, priya).finish();
    const second = await uploadInTwoHalves(`/api/chat/channels/${group}/avatar`, priya).finish();
    expect([(await fetch(first.body.data.avatarUrl)).status, (await fetch(second.body.data.avatarUrl)).status]).toEqual([404, 200]);
  });
});

import { execFileSync } from 'node:child_process';
import { createDecipheriv, createECDH, hkdfSync, randomBytes } from 'node:crypto';
import fs from 'node:fs';
import https from 'node:https';
import type { AddressInfo } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { importJWK, jwtVerify, type JWTPayload } from 'jose';

// A push service stand-in on https (its own certificate, trusted through the
// agent it hands out). It reads each push the way a browser would: checks the
// VAPID signature and decrypts the aes128gcm body with the subscription's keys.

export interface ReceivedPush {
  readonly id: string;
  /** The decrypted payload, parsed. */
  readonly payload: unknown;
  readonly vapid: JWTPayload;
  /** The public key the sender signed with (k=). */
  readonly signerKey: string;
  readonly ttl: string | undefined;
}

export interface StandInSubscription {
  readonly id: string;
  /** As the browser would register it. */
  readonly json: { endpoint: string; expirationTime: null; keys: { p256dh: string; auth: string } };
}

export interface PushServiceStandIn {
  readonly origin: string;
  /** Trusts the stand-in's certificate. */
  readonly agent: https.Agent;
  readonly received: ReceivedPush[];
  /** Requests that could not be read (bad signature, undecryptable body), with the reason. */
  readonly refused: string[];
  /** A subscription with fresh keys; `answer` is the status the service gives its pushes. */
  subscribe(answer?: number): StandInSubscription;
  close(): Promise<void>;
}

function decryptAes128gcm(body: Buffer, receiver: ReturnType<typeof createECDH>, authSecret: Buffer): Buffer {
  const salt = body.subarray(0, 16);
  const idLength = body.readUInt8(20);
  const senderKey = body.subarray(21, 21 + idLength);
  const record = body.subarray(21 + idLength);
  const shared = receiver.computeSecret(senderKey);
  const keyInfo = Buffer.concat([Buffer.from('WebPush: info\0'), receiver.getPublicKey(), senderKey]);
  const ikm = Buffer.from(hkdfSync('sha256', shared, authSecret, keyInfo, 32));
  const key = Buffer.from(hkdfSync('sha256', ikm, salt, Buffer.from('Content-Encoding: aes128gcm\0'), 16));
  const nonce = Buffer.from(hkdfSync('sha256', ikm, salt, Buffer.from('Content-Encoding: nonce\0'), 12));
  const decipher = createDecipheriv('aes-128-gcm', key, nonce);
  decipher.setAuthTag(record.subarray(record.length - 16));
  const plain = Buffer.concat([decipher.update(record.subarray(0, record.length - 16)), decipher.final()]);
  // The last record ends with the delimiter 2 and optional zero padding.
  let end = plain.length - 1;
  while (end >= 0 && plain[end] === 0) end -= 1;
  if (plain[end] !== 2) throw new Error('no final-record delimiter');
  return plain.subarray(0, end);
}

async function verifyVapid(header: string | undefined, audience: string): Promise<{ claims: JWTPayload; signerKey: string }> {
  const match = /^vapid t=([^,\s]+),\s*k=([A-Za-z0-9_-]+)$/.exec(header ?? '');
  if (!match) throw new Error(`no VAPID authorization: ${header}`);
  const [, token, signerKey] = match as unknown as [string, string, string];
  const raw = Buffer.from(signerKey, 'base64url');
  const key = await importJWK(
    { kty: 'EC', crv: 'P-256', x: raw.subarray(1, 33).toString('base64url'), y: raw.subarray(33, 65).toString('base64url') },
    'ES256',
  );
  const { payload } = await jwtVerify(token, key, { audience, algorithms: ['ES256'] });
  return { claims: payload, signerKey };
}

export async function startPushService(): Promise<PushServiceStandIn> {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-push-service-'));
  execFileSync('openssl', [
    'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '1', '-subj', '/CN=localhost',
    '-addext', 'subjectAltName=DNS:localhost,IP:127.0.0.1', '-keyout', path.join(dir, 'key.pem'), '-out', path.join(dir, 'cert.pem'),
  ], { stdio: 'ignore' });
  const cert = fs.readFileSync(path.join(dir, 'cert.pem'));
  const key = fs.readFileSync(path.join(dir, 'key.pem'));
  fs.rmSync(dir, { recursive: true, force: true });

  const subscriptions = new Map<string, { receiver: ReturnType<typeof createECDH>; auth: Buffer; answer: number }>();
  const received: ReceivedPush[] = [];
  const refused: string[] = [];
  let origin = '';

  const server = https.createServer({ cert, key }, (request, response) => {
    const chunks: Buffer[] = [];
    request.on('data', (chunk: Buffer) => chunks.push(chunk));
    request.on('end', () => {
      const id = decodeURIComponent(new URL(request.url ?? '/', origin).pathname.replace(/^\/push\//, ''));
      const subscription = subscriptions.get(id);
      if (request.method !== 'POST' || !subscription) {
        response.writeHead(404).end();
        return;
      }
      const read = async () => {
        if (request.headers['content-encoding'] !== 'aes128gcm') throw new Error(`content encoding ${request.headers['content-encoding']}`);
        const { claims, signerKey } = await verifyVapid(request.headers.authorization, origin);
        const payload: unknown = JSON.parse(decryptAes128gcm(Buffer.concat(chunks), subscription.receiver, subscription.auth).toString('utf8'));
        received.push({ id, payload, vapid: claims, signerKey, ttl: request.headers.ttl as string | undefined });
      };
      read().then(
        () => response.writeHead(subscription.answer).end(),
        (error: unknown) => {
          refused.push(`${id}: ${(error as Error).message}`);
          response.writeHead(400).end();
        },
      );
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `https://localhost:${(server.address() as AddressInfo).port}`;
  let counter = 0;

  return {
    origin,
    agent: new https.Agent({ ca: cert }),
    received,
    refused,
    subscribe(answer = 201) {
      counter += 1;
      const id = `sub-${counter}`;
      const receiver = createECDH('prime256v1');
      receiver.generateKeys();
      const auth = randomBytes(16);
      subscriptions.set(id, { receiver, auth, answer });
      return {
        id,
        json: {
          endpoint: `${origin}/push/${id}`,
          expirationTime: null,
          keys: { p256dh: receiver.getPublicKey().toString('base64url'), auth: auth.toString('base64url') },
        },
      };
    },
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

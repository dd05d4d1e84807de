import { createPrivateKey, generateKeyPairSync, randomBytes } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

/**
 * Per-installation secrets, created on first start and kept in the data folder with
 * owner-only permissions. Nothing is built in, so two installations never share a key.
 */
export interface ServerSecrets {
  tokenKey: Uint8Array;
  codeKey: Buffer;
  vapidPublicKey: string;
  /** The VAPID private key as web push wants it: the raw scalar, base64url. */
  vapidPrivateKey: string;
}

function readOrCreate(file: string, create: () => string): string {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== 'ENOENT') throw error;
  }
  const value = create();
  try {
    fs.writeFileSync(file, value, { mode: 0o600, flag: 'wx' });
    return value;
  } catch (error) {
    // Another process created it first: use theirs.
    if ((error as NodeJS.ErrnoException).code === 'EEXIST') return fs.readFileSync(file, 'utf8');
    throw error;
  }
}

export function loadSecrets(dataDir: string): ServerSecrets {
  const dir = path.join(dataDir, 'secrets');
  fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
  const tokenKey = readOrCreate(path.join(dir, 'token.key'), () => randomBytes(64).toString('base64'));
  const codeKey = readOrCreate(path.join(dir, 'code.key'), () => randomBytes(32).toString('base64'));
  const vapid = JSON.parse(
    readOrCreate(path.join(dir, 'vapid.json'), () => {
      const { publicKey, privateKey } = generateKeyPairSync('ec', { namedCurve: 'prime256v1' });
      const jwk = publicKey.export({ format: 'jwk' });
      const raw = Buffer.concat([
        Buffer.from([4]),
        Buffer.from(jwk.x as string, 'base64url'),
        Buffer.from(jwk.y as string, 'base64url'),
      ]);
      return JSON.stringify({
        publicKey: raw.toString('base64url'),
        privateKey: privateKey.export({ format: 'pem', type: 'pkcs8' }),
      });
    }),
  ) as { publicKey: string; privateKey: string };
  return {
    tokenKey: new Uint8Array(Buffer.from(tokenKey.trim(), 'base64')),
    codeKey: Buffer.from(codeKey.trim(), 'base64'),
    vapidPublicKey: vapid.publicKey,
    vapidPrivateKey: createPrivateKey(vapid.privateKey).export({ format: 'jwk' }).d as string,
  };
}

import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { pipeline } from 'node:stream/promises';
import type { Readable } from 'node:stream';

const STORED_NAME = /^[a-f0-9]{32}\.[a-z0-9]{1,10}$/;

/**
 * Uploaded bytes on disk. Every stored file gets a generated name (random hex and an
 * extension chosen from its checked media type); a name sent by a client never reaches
 * a path. Uploads land in a temporary file first and move into place only when complete.
 */
export class FileStore {
  readonly root: string;
  private readonly tmp: string;

  /** @param idleMs how long an upload may send nothing before it is given up */
  constructor(
    dataDir: string,
    readonly idleMs = 30_000,
  ) {
    this.root = path.join(dataDir, 'files');
    this.tmp = path.join(dataDir, 'tmp');
    fs.mkdirSync(this.root, { recursive: true });
    fs.mkdirSync(this.tmp, { recursive: true });
    // Leftovers of uploads that were cut off by a stop.
    for (const name of fs.readdirSync(this.tmp)) fs.rmSync(path.join(this.tmp, name), { force: true, recursive: true });
  }

  static isStoredName(name: string): boolean {
    return STORED_NAME.test(name);
  }

  /** Absolute path of a stored file, or null for anything that is not a stored name. */
  pathOf(storageName: string): string | null {
    return STORED_NAME.test(storageName) ? path.join(this.root, storageName) : null;
  }

  /**
   * Writes a stream into a temporary file. On failure, or when `signal` aborts, the partial
   * file is closed and removed before the promise rejects.
   */
  async receive(stream: Readable, signal?: AbortSignal): Promise<{ tempPath: string; size: number }> {
    const tempPath = path.join(this.tmp, `${randomBytes(16).toString('hex')}.part`);
    const out = fs.createWriteStream(tempPath, { mode: 0o600 });
    try {
      await pipeline(stream, out, signal ? { signal } : {});
    } catch (error) {
      if (!out.closed) await new Promise<void>((resolve) => out.destroy().once('close', () => resolve()));
      fs.rmSync(tempPath, { force: true });
      throw error;
    }
    return { tempPath, size: out.bytesWritten };
  }

  discard(tempPath: string): void {
    fs.rmSync(tempPath, { force: true });
  }

  /** Moves a received file into the store under a new generated name. */
  commit(tempPath: string, extension: string): string {
    const storageName = `${randomBytes(16).toString('hex')}.${extension}`;
    fs.renameSync(tempPath, path.join(this.root, storageName));
    return storageName;
  }

  /** Stores bytes made by the server itself (demo data). */
  writeBytes(bytes: Buffer, extension: string): string {
    const storageName = `${randomBytes(16).toString('hex')}.${extension}`;
    fs.writeFileSync(path.join(this.root, storageName), bytes, { mode: 0o600 });
    return storageName;
  }

  remove(storageName: string): void {
    const file = this.pathOf(storageName);
    if (file) fs.rmSync(file, { force: true });
  }
}

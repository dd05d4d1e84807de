import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const CONVERT_TIMEOUT_MS = 120_000;

/** Finds the office suite used to turn slide decks into PDF, if this machine has one. */
export function findLibreOffice(): string | null {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['libreoffice', 'soffice']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

/**
 * PDF renditions of slide decks, made once per stored file and kept in the data folder.
 * Conversions run one at a time outside the event loop; a second request for a file
 * that is being converted waits for the same conversion.
 */
export class PreviewService {
  private readonly dir: string;
  private readonly running = new Map<string, Promise<string>>();
  private queue: Promise<unknown> = Promise.resolve();

  constructor(
    dataDir: string,
    private readonly office: string | null,
  ) {
    this.dir = path.join(dataDir, 'previews');
    fs.mkdirSync(this.dir, { recursive: true });
  }

  get available(): boolean {
    return this.office !== null;
  }

  /** Path of the PDF rendition of a deck, converting it the first time. */
  async deckAsPdf(blobId: string, source: string, extension: string): Promise<string> {
    const target = path.join(this.dir, `${blobId}.pdf`);
    if (fs.existsSync(target)) return target;
    let pending = this.running.get(blobId);
    if (!pending) {
      pending = this.queue.then(() => this.convert(source, extension, target));
      this.queue = pending.catch(() => undefined);
      this.running.set(blobId, pending);
      void pending.finally(() => this.running.delete(blobId)).catch(() => undefined);
    }
    return pending;
  }

  /** Drops the rendition of a stored file that was deleted. */
  forget(blobId: string): void {
    fs.rmSync(path.join(this.dir, `${blobId}.pdf`), { force: true });
  }

  private async convert(source: string, extension: string, target: string): Promise<string> {
    if (!this.office) throw new Error('no office suite installed');
    const work = path.join(this.dir, `work-${randomBytes(8).toString('hex')}`);
    fs.mkdirSync(work);
    try {
      const input = path.join(work, `deck.${extension}`);
      fs.copyFileSync(source, input);
      await run(
        this.office,
        [
          `-env:UserInstallation=file://${path.join(work, 'profile')}`,
          '--headless',
          '--convert-to',
          'pdf',
          '--outdir',
          work,
          input,
        ],
        { timeout: CONVERT_TIMEOUT_MS },
      );
      fs.renameSync(path.join(work, 'deck.pdf'), target);
      return target;
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  }
}

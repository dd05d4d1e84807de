import { createHmac, randomInt, timingSafeEqual } from 'node:crypto';
import type { Clock } from '../clock.js';
import type { Db } from '../db/open.js';
import { HttpError, tooMany } from '../http/errors.js';

export const CODE_LIFETIME_MS = 10 * 60 * 1000;
export const MAX_ATTEMPTS = 5;
export const REQUEST_WINDOW_MS = 60 * 60 * 1000;
export const MAX_REQUESTS_PER_WINDOW = 5;

const WRONG_CODE = 'That code isn’t right. Check the e-mail and try again.';
const NO_CODE = 'That code has expired. Request a new one.';

/**
 * E-mailed six-digit sign-in codes. Only a keyed hash of a code is stored; the code
 * itself goes to the log (this server sends no mail) and, for tests, to memory.
 */
export class OtpService {
  private readonly lastCodes = new Map<string, string>();

  constructor(
    private readonly db: Db,
    private readonly clock: Clock,
    private readonly key: Buffer,
    private readonly keepCodesForTests: boolean,
  ) {}

  private hash(email: string, code: string): string {
    return createHmac('sha256', this.key).update(`${email}\n${code}`).digest('hex');
  }

  /**
   * Counts a code request against the address's limit and, when the address may sign in,
   * creates a fresh code (replacing any earlier one). Unknown addresses count too, so the
   * limit does not tell who has an account.
   */
  request(email: string, maySignIn: boolean): string | null {
    const now = this.clock.now();
    this.db.prepare('DELETE FROM otp_requests WHERE requested_at <= ?').run(now - REQUEST_WINDOW_MS);
    const { n } = this.db
      .prepare('SELECT COUNT(*) AS n FROM otp_requests WHERE email = ?')
      .get(email) as { n: number };
    if (n >= MAX_REQUESTS_PER_WINDOW) {
      throw tooMany('Too many codes were requested for this address. Try again in an hour.');
    }
    this.db.prepare('INSERT INTO otp_requests (email, requested_at) VALUES (?, ?)').run(email, now);
    if (!maySignIn) return null;
    const code = String(randomInt(0, 1_000_000)).padStart(6, '0');
    this.db.transaction(() => {
      this.db
        .prepare(
          `INSERT INTO otp_codes (email, code_hash, expires_at, attempts) VALUES (?, ?, ?, 0)
           ON CONFLICT(email) DO UPDATE SET code_hash = excluded.code_hash, expires_at = excluded.expires_at, attempts = 0`,
        )
        .run(email, this.hash(email, code), now + CODE_LIFETIME_MS);
    })();
    if (this.keepCodesForTests) this.lastCodes.set(email, code);
    return code;
  }

  /** Consumes the code when it matches; otherwise counts the attempt and refuses. */
  verify(email: string, code: string): void {
    const row = this.db
      .prepare('SELECT code_hash, expires_at, attempts FROM otp_codes WHERE email = ?')
      .get(email) as { code_hash: string; expires_at: number; attempts: number } | undefined;
    if (!row || row.expires_at <= this.clock.now()) throw new HttpError(400, NO_CODE);
    if (row.attempts >= MAX_ATTEMPTS) {
      throw tooMany('Too many wrong codes. Request a new code.');
    }
    const expected = Buffer.from(row.code_hash, 'hex');
    const given = Buffer.from(this.hash(email, code), 'hex');
    if (!timingSafeEqual(expected, given)) {
      this.db.prepare('UPDATE otp_codes SET attempts = attempts + 1 WHERE email = ?').run(email);
      throw new HttpError(400, WRONG_CODE);
    }
    this.db.prepare('DELETE FROM otp_codes WHERE email = ?').run(email);
    this.lastCodes.delete(email);
  }

  /** The newest code issued for the address (kept only when the server runs for tests). */
  lastCode(email: string): string | undefined {
    return this.lastCodes.get(email);
  }
}

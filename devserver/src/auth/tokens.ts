import { randomUUID } from 'node:crypto';
import { SignJWT, jwtVerify } from 'jose';
import type { Clock } from '../clock.js';
import type { Db } from '../db/open.js';

export const TOKEN_LIFETIME_SECONDS = 30 * 24 * 60 * 60;
/** Tokens whose signature has been checked, kept so a client's every request is not checked again. */
const VERIFIED_KEPT = 10_000;

export interface TokenClaims {
  userId: string;
  jti: string;
  exp: number;
}

/** Issues and checks the bearer tokens (HS256 with the installation's own key). */
export class TokenService {
  /** Token text → its claims, for tokens whose signature and claims were checked once. */
  private readonly verified = new Map<string, TokenClaims>();

  constructor(
    private readonly key: Uint8Array,
    private readonly clock: Clock,
    private readonly db: Db,
  ) {}

  async issue(userId: string): Promise<string> {
    const iat = Math.floor(this.clock.now() / 1000);
    return new SignJWT({})
      .setProtectedHeader({ alg: 'HS256', typ: 'JWT' })
      .setSubject(userId)
      .setJti(randomUUID())
      .setIssuedAt(iat)
      .setExpirationTime(iat + TOKEN_LIFETIME_SECONDS)
      .sign(this.key);
  }

  /**
   * The token's claims, or null when it is missing, forged, expired or revoked. A token is
   * checked in full once (signature, claims, revocation) and then remembered until it expires
   * or is revoked, which `revoke` alone does, so a client's every request is not checked again.
   */
  async verify(token: string | undefined): Promise<TokenClaims | null> {
    if (!token || token.length > 4096) return null;
    const known = this.verified.get(token);
    if (known !== undefined) {
      // The same rule as the signature check's: a token is spent at its `exp` second.
      if (known.exp > Math.floor(this.clock.now() / 1000)) return known;
      this.verified.delete(token);
      return null;
    }
    let claims: TokenClaims;
    try {
      const { payload } = await jwtVerify(token, this.key, {
        algorithms: ['HS256'],
        currentDate: new Date(this.clock.now()),
        requiredClaims: ['sub', 'jti', 'iat', 'exp'],
      });
      claims = { userId: payload.sub as string, jti: payload.jti as string, exp: payload.exp as number };
    } catch {
      return null;
    }
    if (this.db.prepare('SELECT 1 FROM revoked_tokens WHERE jti = ?').get(claims.jti)) return null;
    if (this.verified.size >= VERIFIED_KEPT) this.verified.delete(this.verified.keys().next().value!);
    this.verified.set(token, claims);
    return claims;
  }

  revoke(claims: TokenClaims): void {
    const now = Math.floor(this.clock.now() / 1000);
    this.db.prepare('DELETE FROM revoked_tokens WHERE expires_at < ?').run(now);
    this.db.prepare('INSERT OR IGNORE INTO revoked_tokens (jti, expires_at) VALUES (?, ?)').run(claims.jti, claims.exp);
    for (const [token, known] of this.verified) if (known.jti === claims.jti) this.verified.delete(token);
  }
}

/** The token of an `Authorization: Bearer …` header. */
export function bearerToken(header: string | undefined): string | undefined {
  if (!header) return undefined;
  const match = /^Bearer\s+(\S+)$/i.exec(header.trim());
  return match?.[1];
}

import { randomBytes, timingSafeEqual } from 'node:crypto';
import type { AppContext } from '../context.js';

/**
 * How the stand-in's sign-in signs a project page's browser in without a token in a link: the
 * page keeps a one-time state in a cookie of its own origin and names it in the return address;
 * the sign-in hands back a one-time code bound to that state and origin; the page trades the code
 * for a session only where its cookie holds the same state. A link someone else made carries a
 * state this browser never kept, and a code handed to another origin is worth nothing here.
 */
/** Named apart from the client's own `sign_in_state`: a return address with it is a project page's, which takes no token. */
export const STATE_PARAM = 'projects_state';
export const CODE_PARAM = 'code';

const CODE_LIFETIME_MS = 2 * 60 * 1000;
const CODES_KEPT = 1000;

interface Grant {
  userId: string;
  state: string;
  origin: string;
  expires: number;
}

export const randomValue = () => randomBytes(24).toString('base64url');

/** Whether two values are the same, in time that does not depend on where they differ. */
export function sameValue(a: string, b: string): boolean {
  const [left, right] = [Buffer.from(a), Buffer.from(b)];
  return left.length === right.length && timingSafeEqual(left, right);
}

class HandOffCodes {
  private readonly grants = new Map<string, Grant>();

  constructor(private readonly ctx: AppContext) {}

  /** A code for `userId`, good once, for a while, at `origin` with `state`. */
  issue(userId: string, state: string, origin: string): string {
    const now = this.ctx.clock.now();
    for (const [code, grant] of this.grants) if (grant.expires <= now || this.grants.size >= CODES_KEPT) this.grants.delete(code);
    const code = randomValue();
    this.grants.set(code, { userId, state, origin, expires: now + CODE_LIFETIME_MS });
    return code;
  }

  /** The user a code was issued for, when it is redeemed where and with the state it was bound to; spent either way. */
  redeem(code: string, state: string, origin: string): string | null {
    const grant = this.grants.get(code);
    this.grants.delete(code);
    if (!grant || grant.expires <= this.ctx.clock.now() || grant.origin !== origin || !sameValue(grant.state, state)) return null;
    return grant.userId;
  }
}

const perServer = new WeakMap<AppContext, HandOffCodes>();

/** The server's one store of hand-off codes, shared by the stand-ins on every port. */
export function handOffCodes(ctx: AppContext): HandOffCodes {
  let codes = perServer.get(ctx);
  if (!codes) {
    codes = new HandOffCodes(ctx);
    perServer.set(ctx, codes);
  }
  return codes;
}

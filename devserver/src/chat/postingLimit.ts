import type { Clock } from '../clock.js';
import { HttpError } from '../http/errors.js';

/**
 * How fast one member may post: a burst of `burst` messages, refilled evenly over `seconds`
 * (30 in 10 s: thirty at once, then three a second). Generous for people; a script that floods
 * a conversation, and every client's list and notifications with it, is held back.
 */
export interface PostingRate {
  burst: number;
  seconds: number;
}

export const DEFAULT_POSTING_RATE: PostingRate = { burst: 30, seconds: 10 };

/** Members whose buckets are tracked before full ones (who have not posted for a while) are forgotten. */
const TRACKED = 10_000;

interface Bucket {
  tokens: number;
  at: number;
}

/** "30/10" (a burst of 30, refilled over 10 s) or "off"; null for "off", undefined for text that is neither. */
export function parsePostingRate(text: string): PostingRate | null | undefined {
  if (text === 'off') return null;
  const match = /^(\d+)\/(\d+(?:\.\d+)?)$/.exec(text.trim());
  if (!match) return undefined;
  const rate = { burst: Number(match[1]), seconds: Number(match[2]) };
  return rate.burst >= 1 && rate.seconds > 0 ? rate : undefined;
}

/** A token bucket per member on the server's clock; `take` throws the 429 (with `Retry-After` in whole seconds) when one is empty. */
export class PostingLimit {
  private readonly buckets = new Map<string, Bucket>();
  private readonly perMs: number;

  constructor(
    private readonly rate: PostingRate,
    private readonly clock: Clock,
  ) {
    this.perMs = rate.burst / (rate.seconds * 1000);
  }

  /** Counts `count` posts of the member (a share to several conversations), or throws, counting none, when they must wait. */
  take(userId: string, count = 1): void {
    const now = this.clock.now();
    const bucket = this.refilled(this.buckets.get(userId), now);
    // More than a burst at once needs a full bucket, and leaves it owing the rest.
    const needed = Math.min(count, this.rate.burst);
    if (bucket.tokens < needed) {
      const seconds = Math.max(1, Math.ceil((needed - bucket.tokens) / this.perMs / 1000));
      throw new HttpError(429, `You’re sending messages too fast. Try again in ${seconds} s.`, undefined, { 'retry-after': String(seconds) });
    }
    bucket.tokens -= count;
    this.buckets.delete(userId);
    this.buckets.set(userId, bucket);
    if (this.buckets.size > TRACKED) this.forgetFull(now);
  }

  private refilled(bucket: Bucket | undefined, now: number): Bucket {
    if (!bucket) return { tokens: this.rate.burst, at: now };
    return { tokens: Math.min(this.rate.burst, bucket.tokens + Math.max(0, now - bucket.at) * this.perMs), at: now };
  }

  /** Drops the buckets that have filled up again: the oldest first, as the map keeps them in order of use. */
  private forgetFull(now: number): void {
    for (const [userId, bucket] of this.buckets) {
      if (this.refilled(bucket, now).tokens < this.rate.burst) break;
      this.buckets.delete(userId);
    }
  }
}

import type { FastifyInstance } from 'fastify';
import { CHAT } from '../auth/access.js';
import { currentUser, type AppContext } from '../context.js';
import { bool, parseBody } from '../http/validate.js';

/**
 * Whether a member is there: `offline` without an open event stream, `away` while their client
 * says they haven't used the computer for a while, `active` otherwise. A client tells idle and
 * back through a small REST call, so the stream stays one-way.
 */
export type PresenceState = 'active' | 'away' | 'offline';

/** At most one change of a member goes out in this time; the last state always does, at its end. */
export const PRESENCE_INTERVAL_MS = 10_000;

/** Runs `run` after `ms`; the answer cancels it. */
export type Schedule = (run: () => void, ms: number) => () => void;

export interface PresenceDeps {
  isConnected(userId: string): boolean;
  /** The members who share a conversation with the user: the only ones told of their changes. */
  peersOf(userId: string): string[];
  publish(userIds: string[], change: { userId: string; state: PresenceState }): void;
  now(): number;
  schedule?: Schedule;
}

const timer: Schedule = (run, ms) => {
  const handle = setTimeout(run, ms);
  handle.unref();
  return () => clearTimeout(handle);
};

export class PresenceTracker {
  private readonly away = new Set<string>();
  /** The state each member's peers last heard, and when. */
  private readonly told = new Map<string, { state: PresenceState; at: number }>();
  /** Members whose change waits for the end of their interval, with its cancel. */
  private readonly waiting = new Map<string, () => void>();
  private readonly schedule: Schedule;
  private stopped = false;

  constructor(private readonly deps: PresenceDeps) {
    this.schedule = deps.schedule ?? timer;
  }

  stateOf(userId: string): PresenceState {
    if (!this.deps.isConnected(userId)) return 'offline';
    return this.away.has(userId) ? 'away' : 'active';
  }

  /** A member's first stream opened or last one closed. */
  streamsChanged(userId: string): void {
    // Back with a new stream, a member is there until their client says otherwise.
    if (!this.deps.isConnected(userId)) this.away.delete(userId);
    this.changed(userId);
  }

  /** The member's client says they went idle (true) or came back (false). */
  setAway(userId: string, away: boolean): void {
    if (away) this.away.add(userId);
    else this.away.delete(userId);
    this.changed(userId);
  }

  /** Ends the tracker: the server is closing, and streams that close after this must tell nobody. */
  stop(): void {
    this.stopped = true;
    for (const cancel of this.waiting.values()) cancel();
    this.waiting.clear();
  }

  private changed(userId: string): void {
    // A change inside the interval is carried by the send already waiting, which reads the state then.
    if (this.stopped || this.waiting.has(userId)) return;
    const told = this.told.get(userId);
    if (this.stateOf(userId) === (told?.state ?? 'offline')) return;
    const wait = told === undefined ? 0 : told.at + PRESENCE_INTERVAL_MS - this.deps.now();
    if (wait <= 0) {
      this.tell(userId);
      return;
    }
    this.waiting.set(
      userId,
      this.schedule(() => {
        this.waiting.delete(userId);
        if (this.stateOf(userId) !== this.told.get(userId)?.state) this.tell(userId);
      }, wait),
    );
  }

  private tell(userId: string): void {
    const state = this.stateOf(userId);
    this.told.set(userId, { state, at: this.deps.now() });
    this.deps.publish(this.deps.peersOf(userId), { userId, state });
  }
}

/** The members who share at least one conversation with the user, archived groups included. */
export function peersOf(ctx: AppContext, userId: string): string[] {
  const rows = ctx.db
    .prepare(
      `SELECT DISTINCT other.user_id FROM channel_members own
       JOIN channel_members other ON other.channel_id = own.channel_id
       WHERE own.user_id = ? AND other.user_id <> ?`,
    )
    .all(userId, userId) as { user_id: string }[];
  return rows.map((row) => row.user_id);
}

/** Tracks presence from the streams and the clients' idle signals, and answers its routes. */
export function registerPresence(app: FastifyInstance, ctx: AppContext): PresenceTracker {
  const tracker = new PresenceTracker({
    isConnected: (userId) => ctx.hub.isConnected(userId),
    peersOf: (userId) => peersOf(ctx, userId),
    publish: (userIds, change) => ctx.emit(userIds, 'presence', change),
    now: () => ctx.clock.now(),
  });
  ctx.hub.onStreamsChanged((userId) => tracker.streamsChanged(userId));
  app.addHook('onClose', async () => tracker.stop());

  app.get('/api/chat/presence', CHAT, async (request) => {
    const user = currentUser(request);
    return { data: Object.fromEntries(peersOf(ctx, user.id).map((peer) => [peer, tracker.stateOf(peer)])) };
  });

  app.put('/api/chat/presence', CHAT, async (request, reply) => {
    const user = currentUser(request);
    const body = parseBody({ away: bool }, request.body);
    tracker.setAway(user.id, body.away);
    return reply.code(204).send();
  });
  return tracker;
}

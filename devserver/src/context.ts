import type { FastifyReply, FastifyRequest } from 'fastify';
import type { TokenService, TokenClaims } from './auth/tokens.js';
import type { OtpService } from './auth/otp.js';
import type { Clock, Stamper } from './clock.js';
import type { Db } from './db/open.js';
import type { Hub } from './realtime/hub.js';
import type { ChatEvents } from './chat/events.js';
import type { PostingLimit } from './chat/postingLimit.js';
import type { PushSender } from './chat/pushSender.js';
import type { FileStore } from './files/store.js';
import type { PreviewService } from './files/preview.js';

export interface SignedInUser {
  id: string;
  companyId: string;
  role: string;
  email: string;
  fullName: string;
  token: TokenClaims;
}

declare module 'fastify' {
  interface FastifyRequest {
    user: SignedInUser | null;
  }
}

/** Everything a route needs, created once per server. */
export interface AppContext {
  db: Db;
  clock: Clock;
  stamp: Stamper;
  tokens: TokenService;
  otp: OtpService;
  hub: Hub;
  files: FileStore;
  previews: PreviewService;
  vapidPublicKey: string;
  /** Web push for members without an open event stream. */
  push: PushSender;
  /** How fast each member may post; null when posting is not limited. */
  postingLimit: PostingLimit | null;
  testMode: boolean;
  log: (line: string) => void;
  /** The address clients reach this server at, used to build file and photo URLs. */
  publicUrl: () => string;
  /** Sends an event to the listed users' open event streams. */
  emit: <K extends keyof ChatEvents>(userIds: Iterable<string>, type: K, data: ChatEvents[K]) => void;
}

/** The signed-in user of a request that passed the guard. */
export function currentUser(request: FastifyRequest): SignedInUser {
  if (!request.user) throw new Error('route registered without the sign-in guard');
  return request.user;
}

export type Handler = (request: FastifyRequest, reply: FastifyReply) => Promise<unknown> | unknown;

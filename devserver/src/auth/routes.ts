import { randomUUID } from 'node:crypto';
import type { FastifyInstance, FastifyRequest } from 'fastify';
import { currentUser, type AppContext } from '../context.js';
import { badRequest, conflict, unauthorized } from '../http/errors.js';
import { receiveUpload } from '../http/upload.js';
import { email, num, oneOf, parseBody, parseId, str } from '../http/validate.js';
import { commitPhoto, PHOTO_RULES } from '../users/photos.js';
import { activeUserByEmail, photoUrl, userById, userRecord, type UserRow } from '../users/records.js';
import { PUBLIC, SIGNED_IN } from './access.js';

export const SOUND_IDS = ['chime', 'ding', 'pop', 'glass', 'marimba', 'bloom', 'none'] as const;
const TOUR_ID = /^[a-z0-9][a-z0-9-]{0,63}$/;

/** Issues and "sends" (logs) a sign-in code when the address has an account or an invitation. */
export function requestSignInCode(ctx: AppContext, address: string): void {
  const known =
    ctx.db.prepare('SELECT 1 FROM users WHERE email = ? AND removed_at IS NULL').get(address) ||
    ctx.db.prepare('SELECT 1 FROM invites WHERE email = ? AND expires_at > ?').get(address, ctx.stamp.nowIso());
  const code = ctx.otp.request(address, Boolean(known));
  ctx.log(code ? `Sign-in code for ${address}: ${code}` : `No account for ${address}; no sign-in code sent.`);
}

/**
 * Signs an invited address in for the first time: a new account in the inviting company with
 * the invited role (a fresh one, also for an address whose earlier account was removed).
 * Invitations from two companies at once join neither: the person is told and chooses.
 */
function acceptInvitation(ctx: AppContext, address: string): UserRow {
  const { db } = ctx;
  const invites = db
    .prepare(
      `SELECT i.id, i.company_id, i.role, c.name AS company_name FROM invites i JOIN companies c ON c.id = i.company_id
       WHERE i.email = ? AND i.expires_at > ? ORDER BY c.name`,
    )
    .all(address, ctx.stamp.nowIso()) as { id: string; company_id: string; role: string; company_name: string }[];
  if (invites.length === 0) throw badRequest('That code has expired. Request a new one.');
  if (invites.length > 1) {
    const names = invites.map((invite) => invite.company_name);
    throw conflict(
      `Invitations from ${names.slice(0, -1).join(', ')} and ${names.at(-1)} are waiting for this address, so you haven’t joined any. ` +
        'Ask the company you don’t mean to join to withdraw its invitation, then sign in again.',
    );
  }
  const invite = invites[0]!;
  const userId = randomUUID();
  db.transaction(() => {
    db.prepare('INSERT INTO users (id, company_id, email, full_name, role, created_at) VALUES (?, ?, ?, ?, ?, ?)').run(
      userId,
      invite.company_id,
      address,
      nameFromAddress(address),
      invite.role,
      ctx.stamp.nowIso(),
    );
    db.prepare('DELETE FROM invites WHERE id = ?').run(invite.id);
  })();
  return userById(ctx, userId)!;
}

function nameFromAddress(address: string): string {
  const local = address.split('@')[0] ?? address;
  const words = local.split(/[._-]+/).filter(Boolean);
  return words.map((w) => w[0]!.toUpperCase() + w.slice(1)).join(' ') || address;
}

export function registerAuthRoutes(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;

  app.post('/auth/otp/request', PUBLIC, async (request) => {
    const body = parseBody({ email }, request.body);
    requestSignInCode(ctx, body.email);
    // The same answer for every address, so the form does not reveal who has an account.
    return { ok: true, message: 'If that address has an account, a sign-in code is on its way.' };
  });

  app.post('/auth/otp/verify', PUBLIC, async (request) => {
    const body = parseBody({ email, otp: str({ max: 32, trim: true }) }, request.body);
    if (!/^\d{6}$/.test(body.otp)) throw badRequest('Enter the 6-digit code from the e-mail.');
    ctx.otp.verify(body.email, body.otp);
    const user = activeUserByEmail(ctx, body.email) ?? acceptInvitation(ctx, body.email);
    return { token: await ctx.tokens.issue(user.id), user: userRecord(ctx, user) };
  });

  app.post('/auth/refresh', SIGNED_IN, async (request) => {
    const user = currentUser(request);
    return { token: await ctx.tokens.issue(user.id) };
  });

  app.post('/auth/logout', SIGNED_IN, async (request) => {
    const user = currentUser(request);
    ctx.tokens.revoke(user.token);
    ctx.hub.closeToken(user.token.jti);
    return { ok: true };
  });

  const meRow = (request: FastifyRequest) => userById(ctx, currentUser(request).id) as UserRow;

  app.get('/auth/me', SIGNED_IN, async (request) => userRecord(ctx, meRow(request)));

  app.post('/auth/me/tours/:tourId/complete', SIGNED_IN, async (request) => {
    const tourId = parseId((request.params as { tourId: string }).tourId, 'tourId');
    if (!TOUR_ID.test(tourId)) throw badRequest('tourId is not a valid tour.');
    const seen = JSON.parse(meRow(request).tours_seen) as string[];
    if (!seen.includes(tourId)) seen.push(tourId);
    db.prepare('UPDATE users SET tours_seen = ? WHERE id = ?').run(JSON.stringify(seen), currentUser(request).id);
    return { toursSeen: seen };
  });

  app.put('/auth/me/chat-sound', SIGNED_IN, async (request) => {
    const body = parseBody({ sound: oneOf(SOUND_IDS), volume: num({ min: 0, max: 1 }) }, request.body);
    db.prepare('UPDATE users SET chat_sound = ?, chat_sound_volume = ? WHERE id = ?').run(
      body.sound,
      body.volume,
      currentUser(request).id,
    );
    return { chatSound: body.sound, chatSoundVolume: body.volume };
  });

  app.post('/auth/me/avatar', SIGNED_IN, async (request) => {
    const userId = currentUser(request).id;
    const file = await receiveUpload(request, ctx.files, PHOTO_RULES);
    commitPhoto(ctx, file.storageName, () => {
      const now = userById(ctx, userId);
      if (!now || now.removed_at) throw unauthorized();
      db.prepare('UPDATE users SET avatar_name = ? WHERE id = ?').run(file.storageName, userId);
      return now.avatar_name;
    });
    return { avatarUrl: photoUrl(ctx, file.storageName) };
  });

  app.delete('/auth/me/avatar', SIGNED_IN, async (request) => {
    const before = meRow(request);
    db.prepare('UPDATE users SET avatar_name = NULL WHERE id = ?').run(before.id);
    if (before.avatar_name) ctx.files.remove(before.avatar_name);
    return { avatarUrl: null };
  });

  if (ctx.testMode) {
    // Test-only: the newest sign-in code of an address. Registered only with --test-mode.
    app.get('/test/sign-in-code', PUBLIC, async (request) => {
      const query = parseBody({ email }, request.query);
      const code = ctx.otp.lastCode(query.email);
      if (!code) throw badRequest('No sign-in code was issued for that address.');
      return { email: query.email, code };
    });
  }
}

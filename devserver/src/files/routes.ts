import fs from 'node:fs';
import type { FastifyInstance } from 'fastify';
import { PUBLIC } from '../auth/access.js';
import type { AppContext } from '../context.js';
import { notFound } from '../http/errors.js';
import { typeOfStoredName } from './mediaTypes.js';

/**
 * Stored files and photos by their generated names. The addresses are unguessable (128
 * random bits) because the client puts them straight into image elements, which cannot
 * send the sign-in header; deleting a file ends its address.
 */
export function registerFileRoutes(app: FastifyInstance, ctx: AppContext): void {
  app.get('/files/:name', PUBLIC, async (request, reply) => {
    const name = (request.params as { name: string }).name;
    const file = ctx.files.pathOf(name);
    if (!file || !fs.existsSync(file)) throw notFound('File not found.');
    const type = typeOfStoredName(name);
    return reply
      .header('content-type', type)
      .header('content-length', fs.statSync(file).size)
      .header('x-content-type-options', 'nosniff')
      .header('content-security-policy', "default-src 'none'; sandbox")
      .header('cross-origin-resource-policy', 'cross-origin')
      .header('cache-control', 'private, max-age=3600')
      .header('content-disposition', type.startsWith('image/') ? 'inline' : 'attachment')
      .send(fs.createReadStream(file));
  });
}

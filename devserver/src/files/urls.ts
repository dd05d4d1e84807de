import type { AppContext } from '../context.js';

/** The public address of a stored file (see files/routes.ts). */
export function fileUrl(ctx: AppContext, storageName: string): string {
  return `${ctx.publicUrl()}/files/${storageName}`;
}

import type { Db } from '../db/open.js';
import { isCompanyAdmin } from './roles.js';

export function companyModules(db: Db, companyId: string): string[] {
  const row = db.prepare('SELECT modules FROM companies WHERE id = ?').get(companyId) as { modules: string };
  return JSON.parse(row.modules) as string[];
}

/** Modules a user may open: all of the company's for administrators, else their role's. */
export function modulesFor(db: Db, companyId: string, role: string): string[] {
  const all = companyModules(db, companyId);
  if (isCompanyAdmin(role)) return all;
  const allowed = new Set(
    (db.prepare('SELECT module FROM module_access WHERE company_id = ? AND role = ?').all(companyId, role) as { module: string }[]).map(
      (row) => row.module,
    ),
  );
  return all.filter((module) => allowed.has(module));
}

/** Whether a role may open one module: the company has it, and the role is an admin role or granted it. */
export function hasModule(db: Db, companyId: string, role: string, module: string): boolean {
  const row = db
    .prepare(
      `SELECT EXISTS (SELECT 1 FROM companies c, json_each(c.modules) m WHERE c.id = @companyId AND m.value = @module)
       AND (@admin OR EXISTS (SELECT 1 FROM module_access WHERE company_id = @companyId AND role = @role AND module = @module)) AS ok`,
    )
    .get({ companyId, role, module, admin: isCompanyAdmin(role) ? 1 : 0 }) as { ok: number };
  return row.ok === 1;
}

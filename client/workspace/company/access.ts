// The company's roles and modules as the Users & Roles page shows and edits them.

/** The roles a member can be given, in the order every selector offers them. */
export const ROLE_KEYS = [
  'USER',
  'COMPANY_ADMIN',
  'HR_MANAGER',
  'FINANCE_MANAGER',
  'PROJECT_MANAGER',
  'SALES_REP',
  'ACCOUNT_MANAGER',
  'PURCHASE_MANAGER',
  'INVENTORY_MANAGER',
  'POS_MANAGER',
  'OJT_TRAINEE',
] as const;

export const SUPER_ADMIN = 'SUPER_ADMIN';

/** `SALES_REP` → "Sales Rep": underscores as spaces, each word capitalised. */
const capitalised = (key: string) =>
  key
    .split('_')
    .filter((word) => word !== '')
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1).toLowerCase())
    .join(' ');

export const roleLabel = (role: string): string => (role === 'OJT_TRAINEE' ? 'On the Job Training' : capitalised(role));

const MODULE_LABELS: Readonly<Record<string, string>> = {
  TEAM_CHAT: 'Chat',
  AI_ASSISTANT: 'AI Assistant',
  HR: 'HR',
  CRM: 'CRM',
  POS: 'Point of Sale',
  TIME_TRACKER: 'Time Tracker',
  TIMESHEETS: 'Timesheets',
};

export const moduleLabel = (module: string): string => MODULE_LABELS[module] ?? capitalised(module);

const MODULE_GROUPS: readonly { readonly name: string; readonly modules: readonly string[] }[] = [
  { name: 'Communication', modules: ['TEAM_CHAT', 'AI_ASSISTANT'] },
  { name: 'People', modules: ['HR', 'TIME_TRACKER', 'TIMESHEETS'] },
  { name: 'Sales & CRM', modules: ['CRM', 'SALES', 'POS'] },
  { name: 'Operations', modules: ['PROJECTS', 'INVENTORY', 'PURCHASE'] },
];

export interface ModuleGroup {
  readonly name: string;
  readonly modules: readonly string[];
}

/** The company's modules under their group headings; groups the company has nothing of are left out. */
export function groupModules(companyModules: readonly string[]): ModuleGroup[] {
  const grouped = new Set(MODULE_GROUPS.flatMap((group) => group.modules));
  const groups: ModuleGroup[] = MODULE_GROUPS.map((group) => ({
    name: group.name,
    modules: group.modules.filter((module) => companyModules.includes(module)),
  }));
  groups.push({ name: 'Other', modules: companyModules.filter((module) => !grouped.has(module)) });
  return groups.filter((group) => group.modules.length > 0);
}

export interface ModuleAccess {
  readonly roles: readonly string[];
  readonly modules: readonly string[];
  readonly access: Readonly<Record<string, readonly string[]>>;
}

export type AccessTable = Readonly<Record<string, readonly string[]>>;

export interface AccessChange {
  readonly role: string;
  readonly module: string;
  readonly allowed: boolean;
}

const allows = (table: AccessTable, role: string, module: string) => (table[role] ?? []).includes(module);

/** Every cell whose working value differs from the saved one, role by role in the matrix's order. */
export function pendingChanges(record: ModuleAccess, saved: AccessTable, working: AccessTable): AccessChange[] {
  const changes: AccessChange[] = [];
  for (const role of record.roles) {
    for (const module of record.modules) {
      const allowed = allows(working, role, module);
      if (allowed !== allows(saved, role, module)) changes.push({ role, module, allowed });
    }
  }
  return changes;
}

/** One cell switched; the role's list keeps the company's module order. */
export function withCell(record: ModuleAccess, table: AccessTable, role: string, module: string, allowed: boolean): AccessTable {
  const current = table[role] ?? [];
  return { ...table, [role]: record.modules.filter((each) => (each === module ? allowed : current.includes(each))) };
}

export type ColumnState = 'all' | 'some' | 'none';

export function columnState(record: ModuleAccess, table: AccessTable, role: string): ColumnState {
  const count = record.modules.filter((module) => allows(table, role, module)).length;
  if (count === 0) return 'none';
  return count === record.modules.length ? 'all' : 'some';
}

/** The column checkbox: from clear or mixed it grants every module, from ticked it withdraws them all. */
export function withColumnToggled(record: ModuleAccess, table: AccessTable, role: string): AccessTable {
  return { ...table, [role]: columnState(record, table, role) === 'all' ? [] : [...record.modules] };
}

const DAY_MS = 24 * 60 * 60 * 1000;

/** The first day a removal can be scheduled for: the UTC calendar date a day from now (`YYYY-MM-DD`). */
export const earliestRemovalDate = (nowMs: number): string => new Date(nowMs + DAY_MS).toISOString().slice(0, 10);

/** A picked calendar date as the moment the server removes the member: that day's start in UTC. */
export const removalMoment = (date: string): string => `${date}T00:00:00.000Z`;

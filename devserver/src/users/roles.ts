/** Company-wide roles, in the order every role selector offers them. `SUPER_ADMIN` is never given. */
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

export const ADMIN_ROLES = ['COMPANY_ADMIN', 'SUPER_ADMIN'] as const;
export const isCompanyAdmin = (role: string) => (ADMIN_ROLES as readonly string[]).includes(role);

/** The modules this server's own routes belong to. */
export const CHAT_MODULE = 'TEAM_CHAT';
export const SCRUM_MODULE = 'SCRUM';

/** The signed-in user as GET /auth/me returns it. */
export interface SessionUser {
  readonly id: string;
  readonly email: string;
  readonly fullName: string;
  readonly avatarUrl: string | null;
  readonly role: string;
  readonly modules: readonly string[];
  readonly toursSeen: readonly string[];
  readonly chatSound?: string;
  readonly chatSoundVolume?: number;
  readonly companyName: string;
}

export const ADMIN_ROLES: readonly string[] = ['COMPANY_ADMIN', 'SUPER_ADMIN'];
export const TEAM_CHAT_MODULE = 'TEAM_CHAT';

export const isAdmin = (user: SessionUser): boolean => ADMIN_ROLES.includes(user.role);
export const hasTeamChat = (user: SessionUser): boolean => user.modules.includes(TEAM_CHAT_MODULE);

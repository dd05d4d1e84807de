import type { ComponentType, SVGProps } from 'react';
import { BoardIcon, ChatIcon, LibraryIcon, PeopleIcon, SettingsIcon } from '../ui/icons';

export interface NavEntry {
  readonly label: string;
  readonly path: string;
  readonly group: 'Team Chat' | 'Administration' | null;
  readonly tourAnchor?: string;
  readonly adminOnly?: boolean;
  /** Carries the unread total. */
  readonly badge?: boolean;
  readonly icon: ComponentType<SVGProps<SVGSVGElement> & { size?: number }>;
}

/** The navigation, in order; entries without a group sit below a divider. */
export const NAV_ENTRIES: readonly NavEntry[] = [
  { group: 'Team Chat', label: 'Chat', path: '/', tourAnchor: 'nav-chat', badge: true, icon: ChatIcon },
  { group: 'Team Chat', label: 'Library', path: '/library', tourAnchor: 'nav-library', icon: LibraryIcon },
  { group: 'Team Chat', label: 'Scrum Board', path: '/scrum', tourAnchor: 'nav-scrum', icon: BoardIcon },
  { group: 'Administration', label: 'Users & Roles', path: '/users-roles', adminOnly: true, icon: PeopleIcon },
  { group: null, label: 'Settings', path: '/settings', icon: SettingsIcon },
];

/** The badge text: the count, or "99+" above 99; none at 0. */
export function unreadBadgeText(count: number): string | null {
  if (count <= 0) return null;
  return count > 99 ? '99+' : String(count);
}

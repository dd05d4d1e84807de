import type { ReactNode } from 'react';
import { Link, useLocation } from 'react-router';
import { Logo } from '../../workspace/themes/Logo';
import { endpoints } from '../env/endpoints';
import { environment } from '../env/environment';
import { isAdmin, type SessionUser } from '../session/user';
import { ModuleTour, MOBILE_TOUR_SLOT_ID } from '../tours/ModuleTour';
import { APP_TOUR_ID, APP_TOUR_STEPS } from '../tours/tourSteps';
import { Avatar } from '../ui/Avatar';
import { AppsIcon, HelpIcon } from '../ui/icons';
import { useCompactLayout } from './layoutMode';
import { NAV_ENTRIES, unreadBadgeText, type NavEntry } from './navigation';
import { ThemePicker } from './ThemePicker';
import { useUnreadTotal } from './unreadTotal';
import styles from './AppShell.module.css';

function UnreadBadge({ count }: { count: number }) {
  const text = unreadBadgeText(count);
  if (text === null) return null;
  return (
    <span className={styles.badge} role="img" aria-label={`${count} unread`}>
      {text}
    </span>
  );
}

function entriesFor(user: SessionUser): readonly NavEntry[] {
  return NAV_ENTRIES.filter((entry) => !entry.adminOnly || isAdmin(user));
}

interface NavLinkEntryProps {
  readonly entry: NavEntry;
  readonly current: boolean;
  readonly unread: number;
  readonly className?: string;
  /** Only the sidebar carries the application tour's anchors; in compact layout that tour has nothing to show. */
  readonly tourAnchor?: boolean;
}

function NavLinkEntry({ entry, current, unread, className, tourAnchor = false }: NavLinkEntryProps) {
  const Icon = entry.icon;
  return (
    <Link to={entry.path} className={className} aria-current={current ? 'page' : undefined} data-tour={tourAnchor ? entry.tourAnchor : undefined}>
      <Icon size={20} />
      <span className={styles.entryLabel}>{entry.label}</span>
      {entry.badge && <UnreadBadge count={unread} />}
    </Link>
  );
}

function Sidebar({ user, pathname, unread }: { user: SessionUser; pathname: string; unread: number }) {
  const entries = entriesFor(user);
  const groups = ['Team Chat', 'Administration'] as const;
  return (
    <nav className={styles.sidebar} aria-label="Main">
      {groups.map((group) => {
        const inGroup = entries.filter((entry) => entry.group === group);
        if (inGroup.length === 0) return null;
        return (
          <div key={group} className={styles.group}>
            <h2 className={styles.groupTitle}>{group}</h2>
            {inGroup.map((entry) => (
              <NavLinkEntry key={entry.path} entry={entry} current={pathname === entry.path} unread={unread} className={styles.sideEntry} tourAnchor />
            ))}
          </div>
        );
      })}
      <hr className={styles.divider} />
      {entries
        .filter((entry) => entry.group === null)
        .map((entry) => (
          <NavLinkEntry key={entry.path} entry={entry} current={pathname === entry.path} unread={unread} className={styles.sideEntry} />
        ))}
    </nav>
  );
}

function BottomNavigation({ user, pathname, unread }: { user: SessionUser; pathname: string; unread: number }) {
  return (
    <nav className={`${styles.bottomNav} ${environment.isDesktop ? styles.centred : ''}`} aria-label="Main">
      {environment.mode === 'web' && (
        <a className={styles.bottomEntry} href={`${endpoints.webAppUrl}/applications`}>
          <AppsIcon size={20} />
          <span className={styles.entryLabel}>Apps</span>
        </a>
      )}
      {entriesFor(user).map((entry) => (
        <NavLinkEntry key={entry.path} entry={entry} current={pathname === entry.path} unread={unread} className={styles.bottomEntry} />
      ))}
    </nav>
  );
}

const roleText = (role: string) => role.replace(/_/g, ' ');

interface AppShellProps {
  readonly user: SessionUser;
  /** Views that live as long as the shell: notifier, unread counter, notices. */
  readonly extras?: ReactNode;
  readonly children?: ReactNode;
}

/** The frame of every signed-in page: header, navigation and the page itself. */
export function AppShell({ user, extras, children }: AppShellProps) {
  const { pathname } = useLocation();
  const compact = useCompactLayout();
  const unread = useUnreadTotal();

  return (
    <div className={styles.shell}>
      <header className={styles.header}>
        <div className={styles.brand}>
          <Logo height={26} className={styles.logo} />
          <span className={styles.product}>Team Chat</span>
        </div>
        <div className={styles.tools}>
          <ModuleTour tourId={APP_TOUR_ID} steps={APP_TOUR_STEPS}>
            {(replay) => (
              <button type="button" className={`${styles.iconButton} hide-mobile`} title="How to use this app" aria-label="How to use this app" onClick={replay}>
                <HelpIcon size={18} />
              </button>
            )}
          </ModuleTour>
          <div id={MOBILE_TOUR_SLOT_ID} className={styles.tourSlot} />
          <ThemePicker />
          <div className={`${styles.me} hide-mobile`}>
            <Avatar name={user.fullName} url={user.avatarUrl} size={30} />
            <div className={styles.meText}>
              <span className={styles.meName}>{user.fullName}</span>
              <span className={styles.meRole}>{roleText(user.role)}</span>
            </div>
          </div>
        </div>
      </header>
      {!compact && <Sidebar user={user} pathname={pathname} unread={unread} />}
      <main className={styles.content}>{children}</main>
      {compact && <BottomNavigation user={user} pathname={pathname} unread={unread} />}
      {extras}
    </div>
  );
}

import { useId, useState, type ReactNode } from 'react';
import { NotificationsCard } from '../../chat/notifications/NotificationsCard';
import { PhotoPicker } from '../../chat/conversations/PhotoPicker';
import { unsentQuestion } from '../../chat/outbox/hooks';
import { unsentMessageCount } from '../../chat/outbox/userOutbox';
import { useDialog } from '../../core/dialogs';
import { useSession } from '../../core/session/SessionProvider';
import type { SessionUser } from '../../core/session/user';
import { PageTour, SETTINGS_PAGE_TOUR } from '../../core/tours';
import { profile } from '../../core/transport/catalogue';
import { icon } from '../../core/ui/icons';
import { InlineSpinner } from '../../core/ui/Spinner';
import { MonitoringCard } from '../monitoring/MonitoringCard';
import { ThemeSwatches } from '../themes/ThemeSwatches';
import styles from './SettingsPage.module.css';

const LogOutIcon = icon(['M15 4h3a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2h-3', 'M10 17l-5-5 5-5', 'M5 12h11']);

export const PHOTO_HINT = 'PNG, JPEG, WebP or GIF, up to 5 MB. Cropped to a square.';

const roleText = (role: string) => role.replace(/_/g, ' ');

function Card({ title, children, tourAnchor }: { title: string; children: ReactNode; tourAnchor?: string }) {
  const titleId = useId();
  return (
    <section className={styles.card} aria-labelledby={titleId} data-tour={tourAnchor}>
      <h2 id={titleId} className={styles.cardTitle}>
        {title}
      </h2>
      {children}
    </section>
  );
}

function AccountCard({ user }: { user: SessionUser }) {
  const { setUser } = useSession();
  const withPhoto = (avatarUrl: string | null) => setUser((current) => (current === null ? current : { ...current, avatarUrl }));
  return (
    <Card title="Account">
      <PhotoPicker
        name={user.fullName}
        photoUrl={user.avatarUrl}
        hint={PHOTO_HINT}
        editable
        removalText="Your initials will show instead."
        upload={async (file, onProgress) => {
          const answer = await profile.uploadAvatar(file, onProgress);
          withPhoto(answer?.avatarUrl ?? null);
        }}
        remove={async () => {
          await profile.removeAvatar();
          withPhoto(null);
        }}
      />
      <dl className={styles.rows}>
        <div className={styles.row}>
          <dt>Name</dt>
          <dd>{user.fullName}</dd>
        </div>
        <div className={styles.row}>
          <dt>Email</dt>
          <dd>{user.email}</dd>
        </div>
        <div className={styles.row}>
          <dt>Role</dt>
          <dd>
            <span className={styles.role}>{roleText(user.role)}</span>
          </dd>
        </div>
      </dl>
    </Card>
  );
}

function LogOutCard({ email, userId }: { email: string; userId: string }) {
  const { logout } = useSession();
  const dialogs = useDialog();
  const [leaving, setLeaving] = useState(false);

  const ask = async () => {
    // Messages still in the outbox are lost with the sign-out.
    const unsent = await unsentMessageCount(userId);
    const confirmed = await dialogs.confirm({
      title: 'Log out?',
      message: unsent > 0 ? unsentQuestion(unsent) : "You'll need to sign in again to see your chats.",
      confirmLabel: 'Log out',
      danger: true,
    });
    if (!confirmed) return;
    setLeaving(true);
    await logout();
  };

  return (
    <Card title="Log out">
      <p className={styles.text}>Signed in as {email}. Logging out also stops notifications on this device.</p>
      <div>
        <button type="button" className={styles.danger} disabled={leaving} onClick={() => void ask()}>
          {leaving ? <InlineSpinner size={14} label="Logging out" /> : <LogOutIcon size={16} />} Log out
        </button>
      </div>
    </Card>
  );
}

/** The user's account, photo, notifications, monitoring, theme and signing out. */
export function SettingsPage() {
  const { user } = useSession();
  if (user === null) return null;
  return (
    <div className={styles.page}>
      <div className={styles.header}>
        <div>
          <h1 className={styles.title}>Settings</h1>
          <p className={styles.subtitle}>Manage your preferences.</p>
        </div>
        <PageTour tourId={SETTINGS_PAGE_TOUR.id} steps={SETTINGS_PAGE_TOUR.steps} />
      </div>
      <AccountCard user={user} />
      <NotificationsCard />
      <MonitoringCard />
      <Card title="Appearance" tourAnchor="settings-appearance">
        <p className={styles.text}>Choose a theme. Your selection is saved across sessions.</p>
        <ThemeSwatches className={styles.swatches} />
      </Card>
      <LogOutCard email={user.email} userId={user.id} />
    </div>
  );
}

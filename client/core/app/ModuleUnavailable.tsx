import { useState } from 'react';
import { endpoints } from '../env/endpoints';
import { useSession } from '../session/SessionProvider';
import { LockIcon } from '../ui/icons';
import styles from './ModuleUnavailable.module.css';

/** Shown instead of the client to a user whose role does not include Team Chat. */
export function ModuleUnavailable() {
  const { logout } = useSession();
  const [leaving, setLeaving] = useState(false);
  return (
    <main className={styles.page}>
      <div className={styles.card}>
        <span className={styles.lock}>
          <LockIcon size={28} />
        </span>
        <h1 className={styles.title}>Team Chat isn’t available to you</h1>
        <p className={styles.text}>Your company hasn’t turned on Team Chat for your role. An administrator can change that, or you can open one of your other applications.</p>
        <a className={styles.link} href={`${endpoints.webAppUrl}/applications`}>
          Go to Applications
        </a>
        {/* Without the chat there is no Settings page: signing out must be possible from here. */}
        <button
          type="button"
          className={styles.logOut}
          disabled={leaving}
          onClick={() => {
            setLeaving(true);
            void logout();
          }}
        >
          Log out
        </button>
      </div>
    </main>
  );
}

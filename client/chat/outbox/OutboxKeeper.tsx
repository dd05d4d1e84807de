import { useEffect } from 'react';
import { useSession } from '../../core/session/SessionProvider';
import { onSignOut } from '../../core/session/signOutTasks';
import { dropUserKeeping, outboxFor } from './userOutbox';
import { keepOutboxGoing } from './wakeUps';

function KeeperFor({ userId }: { userId: string }) {
  useEffect(() => keepOutboxGoing(outboxFor(userId), userId), [userId]);
  useEffect(() => onSignOut(dropUserKeeping), []);
  return null;
}

/**
 * Sends the signed-in user's waiting messages on every page: at start (the
 * kept ones), and at each chance that the network is back — the stream
 * reconnected, the system online again, the panel shown.
 */
export function OutboxKeeper() {
  const { user } = useSession();
  return user === null ? null : <KeeperFor userId={user.id} />;
}

// Work that must happen before an explicit sign-out leaves the page, added by
// the features that own it (removing this device's push registrations).

import { withinTimeLimit } from './timeLimit';

type SignOutTask = () => Promise<unknown> | unknown;

const tasks = new Set<SignOutTask>();

/** Runs `task` on every explicit sign-out until the returned function is called. */
export function onSignOut(task: SignOutTask): () => void {
  tasks.add(task);
  return () => {
    tasks.delete(task);
  };
}

/** Runs every task at once and waits for all, each at most `limitMs`; their failures do not stop the sign-out. */
export async function runSignOutTasks(limitMs: number): Promise<void> {
  await Promise.allSettled([...tasks].map((task) => withinTimeLimit(task, limitMs)));
}

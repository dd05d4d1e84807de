// Work that must happen before an explicit sign-out leaves the page, added by
// the features that own it (removing this device's push registrations).

type SignOutTask = () => Promise<unknown> | unknown;

const tasks = new Set<SignOutTask>();

/** Runs `task` on every explicit sign-out until the returned function is called. */
export function onSignOut(task: SignOutTask): () => void {
  tasks.add(task);
  return () => {
    tasks.delete(task);
  };
}

/** Runs every task at once and waits for all; their failures do not stop the sign-out. */
export async function runSignOutTasks(): Promise<void> {
  await Promise.allSettled([...tasks].map(async (task) => task()));
}

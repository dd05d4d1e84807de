// The life of a host test file: one virtual display for the file, and fresh
// users and hosts per test, stopped and removed after each.
import { afterAll, afterEach, beforeAll } from 'vitest';
import { startDisplay, type VirtualDisplay } from './display.ts';
import { launchHost, launchSettled, newProfile, type HostProfile, type RunningHost } from './host.ts';

export interface HostSuite {
  readonly display: VirtualDisplay;
  /** A fresh user on the file's display. */
  user(): HostProfile;
  /** Starts the host for a user; settled: the signed-out start played out and the panel hidden again. */
  launch(profile: HostProfile, settled?: boolean): Promise<RunningHost>;
}

export function hostSuite(): HostSuite {
  let display: VirtualDisplay | undefined;
  const users: HostProfile[] = [];
  const hosts: RunningHost[] = [];
  beforeAll(async () => {
    display = await startDisplay();
  });
  afterAll(async () => {
    await display?.stop();
  });
  afterEach(async () => {
    for (const host of hosts.splice(0)) await host.stop();
    for (const user of users.splice(0)) user.remove();
  });
  return {
    get display() {
      if (!display) throw new Error('the display starts before the first test');
      return display;
    },
    user() {
      const profile = newProfile(this.display.env);
      users.push(profile);
      return profile;
    },
    async launch(profile, settled = true) {
      const host = settled ? await launchSettled(profile) : await launchHost(profile);
      hosts.push(host);
      return host;
    },
  };
}

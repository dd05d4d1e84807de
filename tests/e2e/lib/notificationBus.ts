import { spawn, execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { waitFor } from './display.ts';

// A private session bus with a stand-in notification server on it
// (python3-dbusmock's notification daemon), logging every call it gets.

export interface NotificationBus {
  /** The bus address for DBUS_SESSION_BUS_ADDRESS. */
  readonly address: string;
  /** The logged Notify calls, oldest first. */
  notifyCalls(): string[];
  /** Emits ActionInvoked for the notification with this id (the daemon counts from 1). */
  invokeAction(id: number, action: string): void;
  stop(): void;
}

export interface NotificationBusOptions {
  /** What the server answers GetCapabilities with; the stand-in's default list (with "body-markup") when left out. */
  readonly capabilities?: readonly string[];
}

export async function startNotificationBus(log: string, options: NotificationBusOptions = {}): Promise<NotificationBus> {
  const parameters = options.capabilities ? JSON.stringify({ capabilities: options.capabilities.join(' ') }) : '{}';
  const bus = spawn(
    'dbus-run-session',
    ['--', 'sh', '-c', `echo "bus=$DBUS_SESSION_BUS_ADDRESS"; exec /usr/bin/python3 -m dbusmock --template notification_daemon -l "${log}" -p "$MOCK_PARAMETERS"`],
    { stdio: ['ignore', 'pipe', 'inherit'], detached: true, env: { ...process.env, MOCK_PARAMETERS: parameters } },
  );
  let out = '';
  bus.stdout!.on('data', (chunk) => (out += String(chunk)));
  const address = await waitFor('the session bus', () => /^bus=(.+)$/m.exec(out)?.[1]);
  await waitFor('the notification server', () => existsSync(log) || undefined);
  return {
    address,
    notifyCalls: () =>
      readFileSync(log, 'utf8')
        .split('\n')
        .filter((line) => line.includes(' Notify ')),
    invokeAction(id, action) {
      // Through the stand-in's own control interface, with the bindings it is written in.
      const emit = [
        'import dbus, sys',
        'service = dbus.bus.BusConnection(sys.argv[1]).get_object("org.freedesktop.Notifications", "/org/freedesktop/Notifications")',
        'service.EmitSignal("org.freedesktop.Notifications", "ActionInvoked", "us", [dbus.UInt32(int(sys.argv[2])), sys.argv[3]], dbus_interface="org.freedesktop.DBus.Mock")',
      ].join('\n');
      execFileSync('/usr/bin/python3', ['-c', emit, address, String(id), action], { stdio: 'ignore' });
    },
    stop() {
      // The bus, its daemon and the stand-in server are one process group.
      if (bus.pid !== undefined) process.kill(-bus.pid, 'SIGTERM');
    },
  };
}

import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { waitFor } from './display.ts';

// A private system bus with a stand-in logind on it (python3-dbusmock's logind
// template), so a host pointed at it through DBUS_SYSTEM_BUS_ADDRESS hears the
// sleep and wake-up signals a test sends.

export interface LogindBus {
  /** The bus address for DBUS_SYSTEM_BUS_ADDRESS. */
  readonly address: string;
  /** Sends logind's PrepareForSleep: true just before the system sleeps, false once it has woken. */
  prepareForSleep(start: boolean): void;
  stop(): void;
}

const python = (script: string, ...args: string[]) => execFileSync('/usr/bin/python3', ['-c', script, ...args], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();

/** Starts the bus in `folder` (its socket and configuration live there). */
export async function startLogindBus(folder: string): Promise<LogindBus> {
  const config = path.join(folder, 'system-bus.conf');
  fs.writeFileSync(
    config,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN" "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:dir=${folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
  );
  // Its one complaint, that an unprivileged user cannot raise its file limit, is left unsaid.
  const daemon = spawn('dbus-daemon', ['--nofork', '--print-address=1', `--config-file=${config}`], { stdio: ['ignore', 'pipe', 'ignore'] });
  let out = '';
  daemon.stdout!.on('data', (chunk) => (out += String(chunk)));
  const address = await waitFor('the private system bus', () => /^(unix:\S+)$/m.exec(out)?.[1]);
  const logind = spawn('/usr/bin/python3', ['-m', 'dbusmock', '--template', 'logind'], {
    env: { ...process.env, DBUS_SYSTEM_BUS_ADDRESS: address },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const owned = 'import dbus, sys; print(dbus.bus.BusConnection(sys.argv[1]).name_has_owner("org.freedesktop.login1"))';
  await waitFor('logind on the system bus', () => python(owned, address).trim() === 'True' || undefined);
  return {
    address,
    prepareForSleep(start) {
      // Through the stand-in's own control interface, with the bindings it is written in.
      const emit = [
        'import dbus, sys',
        'manager = dbus.bus.BusConnection(sys.argv[1]).get_object("org.freedesktop.login1", "/org/freedesktop/login1")',
        'manager.EmitSignal("org.freedesktop.login1.Manager", "PrepareForSleep", "b", [sys.argv[2] == "true"], dbus_interface="org.freedesktop.DBus.Mock")',
      ].join('\n');
      python(emit, address, String(start));
    },
    stop() {
      logind.kill('SIGTERM');
      daemon.kill('SIGTERM');
    },
  };
}

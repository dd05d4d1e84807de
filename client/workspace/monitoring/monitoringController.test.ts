import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ActivityReading } from '../../core/desktop/desktopBridge';
import type { ActivitySample } from './activitySample';
import { BATCH_SIZE, createMonitoringController, POLICY_PERIOD_MS, SAMPLE_PERIOD_MS, type MonitorApi, type MonitorHost } from './monitoringController';
import { NOTICE_ACK_KEY, readLog, readStatus, STATUS_KEY } from './monitorStore';

const START = Date.UTC(2026, 0, 5, 9, 0, 0);

/** A host whose readings name the minute they were taken in, and a server whose answers the test sets. */
function setUp({ policy = true, acknowledged = true, panelShown = true } = {}) {
  if (acknowledged) localStorage.setItem(NOTICE_ACK_KEY, '1');
  const calls: string[] = [];
  let reading: (() => ActivityReading | null) | null = null;
  let count = 0;
  const host: MonitorHost = {
    deviceLabel: vi.fn(async () => 'desk-7 (linux)'),
    collectActivity: vi.fn(async () => (reading !== null ? reading() : { activeApp: `App ${count++}`, windowTitle: 'Title', idleSeconds: 5 })),
    setMonitoring: vi.fn(async (active: boolean) => void calls.push(`setMonitoring ${active}`)),
    flashIndicator: vi.fn(async () => void calls.push('flash')),
    isWindowVisible: vi.fn(async () => panelShown),
    togglePanel: vi.fn(async () => void calls.push('togglePanel')),
  };
  const server = { policy, online: true, uploads: [] as string[][], attempts: [] as string[][], consents: [] as string[] };
  const api: MonitorApi = {
    getPolicy: vi.fn(async () => {
      if (!server.online) throw new Error('offline');
      return { enabled: server.policy };
    }),
    recordConsent: vi.fn(async (label: string) => {
      if (!server.online) throw new Error('offline');
      server.consents.push(label);
    }),
    sendActivity: vi.fn(async (_label: string, samples: readonly ActivitySample[]) => {
      const apps = samples.map((sample) => sample.activeApp ?? 'null');
      server.attempts.push(apps);
      if (!server.online) throw new Error('offline');
      server.uploads.push(apps);
    }),
  };
  const controller = createMonitoringController({ host, api });
  return {
    controller,
    host,
    api,
    server,
    calls,
    setReading: (next: (() => ActivityReading | null) | null) => (reading = next),
  };
}

/** Lets the timers run for `ms` and every reply that follows settle. */
const pass = (ms = 0) => vi.advanceTimersByTimeAsync(ms);
const minutes = (n: number) => pass(n * SAMPLE_PERIOD_MS);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(START);
});
afterEach(() => {
  vi.useRealTimers();
  localStorage.clear();
});

describe('policy checks', () => {
  it('with the policy on and the notice acknowledged: shows the indicator, takes a reading at once and shows no notice', async () => {
    const { controller, calls } = setUp();
    controller.arm();
    await pass();
    expect(calls).toEqual(['setMonitoring true', 'flash']);
    expect(controller.showNotice).toBe(false);
    expect(readStatus()).toMatchObject({ enabled: true, lastSampleAt: new Date(START).toISOString() });
    expect(readLog()).toEqual([{ at: new Date(START).toISOString(), activeApp: 'App 0', idleSeconds: 5, active: true }]);
  });

  it('with the policy off at arming: asks only for the device label and writes nothing', async () => {
    const { controller, host, calls } = setUp({ policy: false });
    controller.arm();
    await pass(3 * POLICY_PERIOD_MS);
    expect(host.deviceLabel).toHaveBeenCalledTimes(1);
    expect(calls).toEqual([]);
    expect(localStorage.getItem(STATUS_KEY)).toBeNull();
  });

  it('checks every two minutes and follows the policy on, off and on again; the notice comes back while unacknowledged', async () => {
    const { controller, server, calls, api } = setUp({ acknowledged: false });
    controller.arm();
    await pass();
    expect(controller.showNotice).toBe(true);
    await minutes(1);
    expect(api.getPolicy).toHaveBeenCalledTimes(1);

    server.policy = false;
    await pass(POLICY_PERIOD_MS - SAMPLE_PERIOD_MS);
    expect(api.getPolicy).toHaveBeenCalledTimes(2);
    expect(controller.showNotice).toBe(false);
    expect(calls.filter((call) => call.startsWith('setMonitoring'))).toEqual(['setMonitoring true', 'setMonitoring false']);
    // The buffer, short of a batch, leaves at once.
    expect(server.uploads).toEqual([['App 0', 'App 1']]);
    expect(readStatus().enabled).toBe(false);

    await minutes(3);
    expect(readLog()).toHaveLength(2);

    server.policy = true;
    await pass(POLICY_PERIOD_MS);
    expect(controller.showNotice).toBe(true);
    // Sampling starts anew: a reading at the check, then one a minute later.
    expect(readLog().map((entry) => entry.at)).toEqual([7, 6, 1, 0].map((n) => new Date(START + n * SAMPLE_PERIOD_MS).toISOString()));
    expect(readStatus().enabled).toBe(true);
  });

  it.each([
    ['a hidden panel opens for an unacknowledged notice', { panelShown: false, acknowledged: false }, true, ['setMonitoring true', 'togglePanel']],
    ['a panel already shown stays as it is', { panelShown: true, acknowledged: false }, true, ['setMonitoring true']],
    ['a hidden panel stays hidden once the notice is acknowledged', { panelShown: false, acknowledged: true }, false, ['setMonitoring true']],
  ])('when sampling starts, %s', async (_, options, notice, hostCalls) => {
    const { controller, calls } = setUp(options);
    controller.arm();
    await pass();
    expect(controller.showNotice).toBe(notice);
    expect(calls.filter((call) => call !== 'flash')).toEqual(hostCalls);
  });

  it('keeps everything as it was while a check fails', async () => {
    const { controller, server, calls } = setUp();
    controller.arm();
    await pass();
    server.online = false;
    server.policy = false;
    await pass(POLICY_PERIOD_MS);
    expect(calls).not.toContain('setMonitoring false');
    expect(readLog()).toHaveLength(3);
    server.online = true;
    await pass(POLICY_PERIOD_MS);
    expect(calls).toContain('setMonitoring false');
  });
});

describe('readings', () => {
  it('skips a reading the host cannot make: no flash, no log entry, no new time', async () => {
    const { controller, calls, setReading } = setUp();
    controller.arm();
    await pass();
    const first = readStatus().lastSampleAt;
    setReading(() => null);
    await minutes(1);
    expect(calls.filter((call) => call === 'flash')).toHaveLength(1);
    expect(readLog()).toHaveLength(1);
    expect(readStatus().lastSampleAt).toBe(first);
  });

  it('sends five readings in one upload and starts the next batch with the sixth', async () => {
    const { controller, server } = setUp();
    controller.arm();
    await pass();
    await minutes(BATCH_SIZE - 1);
    expect(server.uploads).toEqual([['App 0', 'App 1', 'App 2', 'App 3', 'App 4']]);
    expect(readStatus().lastUploadAt).toBe(new Date(START + 4 * SAMPLE_PERIOD_MS).toISOString());
    await minutes(1);
    expect(server.uploads).toHaveLength(1);
  });

  it('while the server is unreachable, tries once a reading with the newest five of the last try and the new one, and delivers six after', async () => {
    const { controller, server } = setUp();
    controller.arm();
    await pass();
    server.online = false;
    await minutes(10);
    const apps = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => `App ${from + i}`);
    expect(server.attempts).toEqual([apps(0, 4), ...Array.from({ length: 6 }, (_, i) => apps(i, i + 5))]);
    server.online = true;
    await minutes(1);
    expect(server.uploads).toEqual([apps(6, 11)]);
    expect(readLog()).toHaveLength(12);
  });

  it('puts a failed batch back ahead of the readings taken while it was on its way', async () => {
    const { controller, server, api } = setUp();
    let fail: (error: Error) => void = () => undefined;
    controller.arm();
    await pass();
    await minutes(3);
    vi.mocked(api.sendActivity).mockImplementationOnce((_label, samples) => {
      server.attempts.push(samples.map((sample) => sample.activeApp ?? 'null'));
      return new Promise((_resolve, reject) => (fail = reject));
    });
    await minutes(1); // the fifth reading sends the batch, which hangs
    await minutes(1); // a sixth arrives meanwhile
    fail(new Error('offline'));
    await pass();
    // The next reading finds the returned five, the sixth and itself.
    await minutes(1);
    expect(server.uploads).toEqual([['App 0', 'App 1', 'App 2', 'App 3', 'App 4', 'App 5', 'App 6']]);
  });
});

describe('notice and consent', () => {
  it('stores the acknowledgement on the device and records consent with the device label once', async () => {
    const { controller, server } = setUp({ acknowledged: false });
    controller.arm();
    await pass();
    await controller.acknowledge();
    expect(controller.showNotice).toBe(false);
    expect(localStorage.getItem(NOTICE_ACK_KEY)).toBe('1');
    expect(readStatus().noticeAcknowledged).toBe(true);
    expect(server.consents).toEqual(['desk-7 (linux)']);

    // Armed again on this device: no second notice.
    await controller.disarm();
    controller.arm();
    await pass();
    expect(controller.showNotice).toBe(false);
  });

  it('keeps the acknowledgement when the consent cannot be recorded', async () => {
    const { controller, server, api } = setUp({ acknowledged: false });
    controller.arm();
    await pass();
    server.online = false;
    await controller.acknowledge();
    expect(localStorage.getItem(NOTICE_ACK_KEY)).toBe('1');
    await pass(POLICY_PERIOD_MS);
    expect(api.recordConsent).toHaveBeenCalledTimes(1);
  });
});

describe('disarming', () => {
  it('hides the indicator, uploads what is held once, and stops reading and checking', async () => {
    const { controller, server, calls, api } = setUp();
    controller.arm();
    await pass();
    await minutes(1);
    await controller.disarm();
    expect(calls.at(-1)).toBe('setMonitoring false');
    expect(server.uploads).toEqual([['App 0', 'App 1']]);
    await minutes(10);
    expect(readLog()).toHaveLength(2);
    expect(api.getPolicy).toHaveBeenCalledTimes(1);
  });

  it('armed again, starts anew with the indicator and a reading at once', async () => {
    const { controller, calls } = setUp();
    controller.arm();
    await pass();
    await controller.disarm();
    controller.arm();
    await pass();
    expect(calls).toEqual(['setMonitoring true', 'flash', 'setMonitoring false', 'setMonitoring true', 'flash']);
  });
});

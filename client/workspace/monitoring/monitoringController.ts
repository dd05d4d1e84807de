import type { DesktopBridge } from '../../core/desktop/desktopBridge';
import { buildSample, type ActivitySample } from './activitySample';
import { appendLog, isNoticeAcknowledged, storeNoticeAcknowledged, updateStatus } from './monitorStore';

export const POLICY_PERIOD_MS = 120_000;
export const SAMPLE_PERIOD_MS = 60_000;
/** An upload goes once the buffer holds this many samples. */
export const BATCH_SIZE = 5;
/** Samples of a failed batch that go back into the buffer; older ones are dropped so the buffer stays small. */
export const RETURNED_ON_FAILURE = 5;
export const DEVICE_LABEL_FALLBACK = 'device';

/** The server side of monitoring. */
export interface MonitorApi {
  getPolicy(): Promise<{ enabled: boolean }>;
  recordConsent(deviceLabel: string): Promise<unknown>;
  sendActivity(deviceLabel: string, samples: readonly ActivitySample[]): Promise<unknown>;
}

export type MonitorHost = Pick<DesktopBridge, 'deviceLabel' | 'collectActivity' | 'setMonitoring' | 'flashIndicator' | 'isWindowVisible' | 'togglePanel'>;

export interface MonitoringController {
  /** Starts the policy checks (signed in, in the desktop shell). */
  arm(): void;
  /** Stops everything; a running sampling hides the indicator and uploads what it holds. */
  disarm(): Promise<void>;
  acknowledge(): Promise<void>;
  readonly showNotice: boolean;
  /** Called whenever `showNotice` changes. */
  subscribe(listener: () => void): () => void;
}

export interface ControllerOptions {
  readonly host: MonitorHost;
  readonly api: MonitorApi;
  readonly now?: () => Date;
}

const ignore = () => undefined;

export function createMonitoringController({ host, api, now = () => new Date() }: ControllerOptions): MonitoringController {
  let buffer: ActivitySample[] = [];
  let appliedPolicy = false;
  let deviceLabel = DEVICE_LABEL_FALLBACK;
  let sampleTimer: ReturnType<typeof setInterval> | null = null;
  let policyTimer: ReturnType<typeof setInterval> | null = null;
  let armed = false;
  let showNotice = false;
  const listeners = new Set<() => void>();

  const setShowNotice = (value: boolean) => {
    if (showNotice === value) return;
    showNotice = value;
    for (const listener of listeners) listener();
  };

  // The notice is drawn in the panel: a hidden panel opens for it, as it does for signing in,
  // or sampling and the pill would start with the notice unseen.
  const raiseNotice = async () => {
    setShowNotice(true);
    if (await host.isWindowVisible().catch(() => true)) return;
    if (showNotice) await host.togglePanel().catch(ignore);
  };

  const upload = async () => {
    if (buffer.length === 0) return;
    // The batch leaves the buffer first: samples taken while it travels belong to the next one.
    const batch = buffer;
    buffer = [];
    try {
      await api.sendActivity(deviceLabel, batch);
      updateStatus({ lastUploadAt: now().toISOString() });
    } catch {
      buffer = [...batch.slice(-RETURNED_ON_FAILURE), ...buffer];
    }
  };

  const takeSample = async () => {
    const reading = await host.collectActivity().catch(() => null);
    if (reading === null) return;
    void host.flashIndicator().catch(ignore);
    const sample = buildSample(reading, now());
    buffer.push(sample);
    appendLog({ at: sample.sampledAt, activeApp: sample.activeApp, idleSeconds: sample.idleSeconds, active: sample.active });
    updateStatus({ lastSampleAt: sample.sampledAt });
    if (buffer.length >= BATCH_SIZE) await upload();
  };

  const startSampling = () => {
    if (sampleTimer !== null) return;
    void host.setMonitoring(true).catch(ignore);
    sampleTimer = setInterval(() => void takeSample(), SAMPLE_PERIOD_MS);
    void takeSample();
  };

  const stopSampling = async () => {
    if (sampleTimer !== null) clearInterval(sampleTimer);
    sampleTimer = null;
    void host.setMonitoring(false).catch(ignore);
    await upload();
  };

  const checkPolicy = async () => {
    let enabled: boolean;
    try {
      enabled = (await api.getPolicy()).enabled === true;
    } catch {
      return; // the next check tries again
    }
    if (!armed || enabled === appliedPolicy) return;
    appliedPolicy = enabled;
    updateStatus({ enabled });
    if (enabled) {
      startSampling();
      if (!isNoticeAcknowledged()) await raiseNotice();
    } else {
      setShowNotice(false);
      await stopSampling();
    }
  };

  return {
    get showNotice() {
      return showNotice;
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    arm() {
      if (armed) return;
      armed = true;
      appliedPolicy = false;
      deviceLabel = DEVICE_LABEL_FALLBACK;
      host.deviceLabel().then(
        (label) => {
          if (armed) deviceLabel = label;
        },
        ignore,
      );
      void checkPolicy();
      policyTimer = setInterval(() => void checkPolicy(), POLICY_PERIOD_MS);
    },
    async disarm() {
      armed = false;
      if (policyTimer !== null) clearInterval(policyTimer);
      policyTimer = null;
      const wasOn = appliedPolicy;
      appliedPolicy = false;
      setShowNotice(false);
      if (wasOn) await stopSampling();
    },
    async acknowledge() {
      setShowNotice(false);
      storeNoticeAcknowledged();
      updateStatus({ noticeAcknowledged: true });
      try {
        await api.recordConsent(await host.deviceLabel());
      } catch {
        // the acknowledgement on this device stands; consent is not asked again
      }
    },
  };
}

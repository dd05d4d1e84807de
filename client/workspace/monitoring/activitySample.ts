import type { ActivityReading } from '../../core/desktop/desktopBridge';

/** A reading below this many idle seconds counts as active. */
export const IDLE_THRESHOLD_S = 60;

/** One reading as the server receives it; the field order is the upload's. */
export interface ActivitySample {
  readonly activeApp: string | null;
  readonly windowTitle: string | null;
  readonly idleSeconds: number;
  readonly active: boolean;
  readonly sampledAt: string;
}

/** The host's reading as it came, with whether the user was active and when it arrived (UTC, milliseconds). */
export function buildSample(reading: ActivityReading, now: Date): ActivitySample {
  return {
    activeApp: reading.activeApp,
    windowTitle: reading.windowTitle,
    idleSeconds: reading.idleSeconds,
    active: reading.idleSeconds < IDLE_THRESHOLD_S,
    sampledAt: now.toISOString(),
  };
}

/** "never", "42s ago", "5m ago" or "3h ago"; a time in the future reads as now. */
export function relativeTime(iso: string | null, now: number): string {
  if (iso === null) return 'never';
  const seconds = Math.max(0, Math.round((now - Date.parse(iso)) / 1000));
  if (Number.isNaN(seconds)) return 'never';
  if (seconds < 60) return `${seconds}s ago`;
  if (seconds < 3600) return `${Math.round(seconds / 60)}m ago`;
  return `${Math.round(seconds / 3600)}h ago`;
}

// What the monitoring client keeps on this device: the status record, the log
// of collected readings (without window titles) and the notice flag. Values
// are read leniently: whatever is unreadable counts as its default, and a
// storage that refuses a write is ignored.

export const STATUS_KEY = 'zelvo-monitor-status';
export const LOG_KEY = 'zelvo-monitor-log';
export const NOTICE_ACK_KEY = 'zelvo-monitor-notice-ack';

/** Entries the log keeps; the oldest go first. */
export const LOG_CAP = 200;

export interface MonitorStatus {
  readonly enabled: boolean;
  readonly lastSampleAt: string | null;
  readonly lastUploadAt: string | null;
  readonly noticeAcknowledged: boolean;
}

export interface LogEntry {
  readonly at: string;
  readonly activeApp: string | null;
  readonly idleSeconds: number;
  readonly active: boolean;
}

export const DEFAULT_STATUS: MonitorStatus = { enabled: false, lastSampleAt: null, lastUploadAt: null, noticeAcknowledged: false };

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
const isTime = (value: unknown): value is string | null => value === null || typeof value === 'string';

function readJson(key: string): unknown {
  try {
    const text = localStorage.getItem(key);
    return text === null ? undefined : (JSON.parse(text) as unknown);
  } catch {
    return undefined;
  }
}

function write(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // a full or refused storage loses the record, never the monitoring
  }
}

/** The stored record over the defaults; a field of the wrong type keeps its default. */
export function readStatus(): MonitorStatus {
  const stored = readJson(STATUS_KEY);
  if (!isRecord(stored)) return DEFAULT_STATUS;
  return {
    enabled: typeof stored.enabled === 'boolean' ? stored.enabled : DEFAULT_STATUS.enabled,
    lastSampleAt: isTime(stored.lastSampleAt) ? stored.lastSampleAt : DEFAULT_STATUS.lastSampleAt,
    lastUploadAt: isTime(stored.lastUploadAt) ? stored.lastUploadAt : DEFAULT_STATUS.lastUploadAt,
    noticeAcknowledged: typeof stored.noticeAcknowledged === 'boolean' ? stored.noticeAcknowledged : DEFAULT_STATUS.noticeAcknowledged,
  };
}

/** Read, overwrite the given fields, store the whole record back. */
export function updateStatus(change: Partial<MonitorStatus>): void {
  write(STATUS_KEY, JSON.stringify({ ...readStatus(), ...change }));
}

function isEntry(value: unknown): value is LogEntry {
  return (
    isRecord(value) &&
    typeof value.at === 'string' &&
    (value.activeApp === null || typeof value.activeApp === 'string') &&
    typeof value.idleSeconds === 'number' &&
    typeof value.active === 'boolean'
  );
}

/** The stored entries, oldest first; an unreadable log is empty and a malformed entry is skipped. */
function storedLog(): LogEntry[] {
  const stored = readJson(LOG_KEY);
  return Array.isArray(stored) ? stored.filter(isEntry) : [];
}

/** The log, newest first. */
export function readLog(): LogEntry[] {
  return storedLog().reverse();
}

export function appendLog(entry: LogEntry): void {
  const entries = [...storedLog(), { at: entry.at, activeApp: entry.activeApp, idleSeconds: entry.idleSeconds, active: entry.active }];
  write(LOG_KEY, JSON.stringify(entries.slice(-LOG_CAP)));
}

export function clearLog(): void {
  try {
    localStorage.removeItem(LOG_KEY);
  } catch {
    // nothing to clear without a storage
  }
}

export function isNoticeAcknowledged(): boolean {
  try {
    return localStorage.getItem(NOTICE_ACK_KEY) === '1';
  } catch {
    return false;
  }
}

export function storeNoticeAcknowledged(): void {
  write(NOTICE_ACK_KEY, '1');
}

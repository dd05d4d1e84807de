import { afterEach, describe, expect, it } from 'vitest';
import { appendLog, clearLog, DEFAULT_STATUS, LOG_CAP, LOG_KEY, readLog, readStatus, STATUS_KEY, updateStatus, type LogEntry } from './monitorStore';

const entry = (n: number, overrides: Partial<LogEntry> = {}): LogEntry => ({
  at: new Date(Date.UTC(2026, 0, 1, 9, 0, n)).toISOString(),
  activeApp: `App ${n}`,
  idleSeconds: n,
  active: true,
  ...overrides,
});

afterEach(() => localStorage.clear());

describe('status record', () => {
  it.each([
    ['absent', null, DEFAULT_STATUS],
    ['not JSON', '{enabled', DEFAULT_STATUS],
    ['an array', '[true]', DEFAULT_STATUS],
    ['a string', '"on"', DEFAULT_STATUS],
    ['partial', '{"enabled":true}', { ...DEFAULT_STATUS, enabled: true }],
    [
      'fields of the wrong type',
      '{"enabled":"yes","lastSampleAt":5,"lastUploadAt":"2026-01-01T00:00:00.000Z","noticeAcknowledged":1}',
      { ...DEFAULT_STATUS, lastUploadAt: '2026-01-01T00:00:00.000Z' },
    ],
  ])('reads %s as its defaults where it cannot be read', (_case, stored, expected) => {
    if (stored !== null) localStorage.setItem(STATUS_KEY, stored);
    expect(readStatus()).toEqual(expected);
  });

  it('changes only the given fields, keeps the others, and writes the fields in order', () => {
    localStorage.setItem(STATUS_KEY, '{"noticeAcknowledged":true,"extra":1}');
    updateStatus({ lastSampleAt: '2026-01-01T09:00:00.000Z' });
    updateStatus({ enabled: true });
    expect(localStorage.getItem(STATUS_KEY)).toBe(
      '{"enabled":true,"lastSampleAt":"2026-01-01T09:00:00.000Z","lastUploadAt":null,"noticeAcknowledged":true}',
    );
  });
});

describe('activity log', () => {
  it('returns the entries newest first and keeps only the newest 200, stored oldest first', () => {
    for (let n = 0; n < LOG_CAP; n++) appendLog(entry(n));
    expect(readLog()).toHaveLength(LOG_CAP);
    appendLog(entry(LOG_CAP));
    const stored = JSON.parse(localStorage.getItem(LOG_KEY)!) as LogEntry[];
    expect(stored).toHaveLength(LOG_CAP);
    expect(stored[0]).toEqual(entry(1));
    expect(readLog()[0]).toEqual(entry(LOG_CAP));
    expect(readLog().at(-1)).toEqual(entry(1));
  });

  it('never stores a window title, even when handed a whole sample', () => {
    appendLog({ ...entry(1), windowTitle: 'Salary review — private.xlsx' } as LogEntry);
    expect(localStorage.getItem(LOG_KEY)).not.toContain('Salary');
  });

  it.each([
    ['not JSON', '[{'],
    ['an object', '{"at":"x"}'],
    ['a number', '42'],
  ])('reads a log that is %s as empty, and appends after it', (_case, stored) => {
    localStorage.setItem(LOG_KEY, stored);
    expect(readLog()).toEqual([]);
    appendLog(entry(1));
    expect(readLog()).toEqual([entry(1)]);
  });

  it('skips entries that are not log entries and keeps the rest', () => {
    localStorage.setItem(LOG_KEY, JSON.stringify([entry(1), null, { at: 3 }, entry(2, { activeApp: null, active: false })]));
    expect(readLog()).toEqual([entry(2, { activeApp: null, active: false }), entry(1)]);
  });

  it('is gone after clearing', () => {
    appendLog(entry(1));
    clearLog();
    expect(localStorage.getItem(LOG_KEY)).toBeNull();
    expect(readLog()).toEqual([]);
  });
});

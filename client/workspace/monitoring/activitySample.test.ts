import { describe, expect, it } from 'vitest';
import { buildSample, relativeTime } from './activitySample';

const at = new Date(Date.UTC(2026, 2, 4, 7, 5, 9, 42));

describe('building a sample', () => {
  it.each([
    [{ activeApp: 'Text Editor', windowTitle: 'notes.txt', idleSeconds: 0 }, true],
    [{ activeApp: 'Text Editor', windowTitle: 'notes.txt', idleSeconds: 59 }, true],
    [{ activeApp: 'Text Editor', windowTitle: 'notes.txt', idleSeconds: 60 }, false],
    [{ activeApp: null, windowTitle: null, idleSeconds: 3600 }, false],
  ])('copies %o as it came and counts it active only under 60 s idle', (reading, active) => {
    const sample = buildSample(reading, at);
    expect(sample).toEqual({ ...reading, active, sampledAt: '2026-03-04T07:05:09.042Z' });
    expect(Object.keys(sample)).toEqual(['activeApp', 'windowTitle', 'idleSeconds', 'active', 'sampledAt']);
  });

  it('keeps a long title exactly as the host cut it', () => {
    const title = 'x'.repeat(254);
    expect(buildSample({ activeApp: 'A', windowTitle: title, idleSeconds: 1 }, at).windowTitle).toBe(title);
  });
});

describe('relative time', () => {
  const now = Date.UTC(2026, 0, 1, 12, 0, 0);
  const ago = (seconds: number) => new Date(now - seconds * 1000).toISOString();
  it.each([
    [null, 'never'],
    [ago(0), '0s ago'],
    [ago(59.4), '59s ago'],
    [ago(59.6), '1m ago'],
    [ago(89), '1m ago'],
    [ago(90), '2m ago'],
    [ago(3599), '60m ago'],
    [ago(3600), '1h ago'],
    [ago(5400), '2h ago'],
    [ago(-30), '0s ago'],
  ])('reads %s as %s', (iso, text) => {
    expect(relativeTime(iso, now)).toBe(text);
  });
});

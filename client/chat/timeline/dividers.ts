// Date dividers of the timeline: where they stand and what they say, in the
// user's locale and time zone.

export const RUN_GAP_MS = 3_600_000;
const DAY_MS = 86_400_000;

const localMidnight = (time: Date) => new Date(time.getFullYear(), time.getMonth(), time.getDate()).getTime();

/** A divider stands before the first message, on a new local day, and after a silence of an hour or more. */
export function dividerBefore(previous: string | null, current: string): boolean {
  if (previous === null) return true;
  const before = new Date(previous);
  const now = new Date(current);
  if (localMidnight(before) !== localMidnight(now)) return true;
  return now.getTime() - before.getTime() >= RUN_GAP_MS;
}

/** The message time: the locale's time of day with two-digit hour and minute. */
export function timeText(sent: Date, locale?: string): string {
  return sent.toLocaleTimeString(locale, { hour: '2-digit', minute: '2-digit' });
}

/** "Today 10:15", "Yesterday 23:30", "Tue 09:00", or "Mar 5, 10:15" (with the year when it is another year's). */
export function dividerText(sentAt: string, now: Date = new Date(), locale?: string): string {
  const sent = new Date(sentAt);
  // Midnights across a daylight-saving change are 23 or 25 hours apart: rounding absorbs it.
  const days = Math.round((localMidnight(now) - localMidnight(sent)) / DAY_MS);
  const time = timeText(sent, locale);
  if (days === 0) return `Today ${time}`;
  if (days === 1) return `Yesterday ${time}`;
  if (days >= 2 && days <= 6) return `${sent.toLocaleDateString(locale, { weekday: 'short' })} ${time}`;
  const sameYear = sent.getFullYear() === now.getFullYear();
  const date = sent.toLocaleDateString(locale, { month: 'short', day: 'numeric', ...(sameYear ? {} : { year: 'numeric' }) });
  return `${date}, ${time}`;
}

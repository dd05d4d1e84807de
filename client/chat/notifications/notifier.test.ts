import { createDesktopBridge, type NotificationPermissionState, type NotificationQuiet } from '../../core/desktop/desktopBridge';
import { setPanelVisible } from '../../core/desktop/panelVisible';
import type { RealtimeEvent } from '../../core/realtime/events';
import { useFakeTimersWithTestingLibrary } from '../../core/testing/fakeTimers';
import { openConversation } from '../conversations/openConversation';
import { makeAttachment, makeChannel, makeMessage, SELF } from '../testing';
import { DESKTOP_SWITCH_KEY, raiseDesktopNotification } from './desktopNotifications';
import { isQuiet } from './notificationQuiet';
import { createNotifier, lookingAt } from './notifier';
import { createSoundPlayer } from './soundPlayer';
import { soundSettings, type SoundSettings } from './soundSettings';
import { FakeAudioContext } from './testing';

interface Setting {
  /** The page is shown and has the input focus. */
  readonly focused?: boolean;
  readonly panelVisible?: boolean;
  /** The conversation open on the chat page. */
  readonly open?: string | null;
  readonly permission?: NotificationPermissionState;
  readonly switchValue?: string | null;
  readonly sound?: Partial<SoundSettings>;
  readonly quiet?: NotificationQuiet;
}

/** A notifier over the real decision, desktop notification and sound code, with a fake host and audio output. */
function notifierIn({ focused = true, panelVisible = true, open = null, permission = 'granted', switchValue = null, sound = {}, quiet }: Setting) {
  vi.spyOn(document, 'hasFocus').mockReturnValue(focused);
  setPanelVisible(panelVisible);
  openConversation.set(open);
  if (switchValue !== null) localStorage.setItem(DESKTOP_SWITCH_KEY, switchValue);
  soundSettings.set(sound, 'local');

  const shown: { title: string; body: string; extra: unknown; tag?: string; category?: string }[] = [];
  const withdrawn: string[] = [];
  const invoke = vi.fn(async (command: string, args: Record<string, unknown> = {}) => {
    if (command === 'notification.permission_state') return permission;
    if (command === 'notification.is_permission_granted') return false;
    if (command === 'notification.show') shown.push(args as (typeof shown)[number]);
    if (command === 'notification.remove_active') withdrawn.push(String(args.tag));
    return null;
  });
  const bridge = createDesktopBridge({ invoke, listen: async () => () => undefined, ready: Promise.resolve() });
  const audio = new FakeAudioContext();
  const player = createSoundPlayer(() => audio);
  const groups = new Map([
    ['c-group', makeChannel({ id: 'c-group', name: 'Product Team' })],
    ['c-unnamed', makeChannel({ id: 'c-unnamed', name: null })],
    ['c-direct', makeChannel({ id: 'c-direct', type: 'DIRECT', name: 'Grace Hopper' })],
  ]);
  const notifier = createNotifier({
    selfId: SELF,
    groupName: (id) => {
      const channel = groups.get(id);
      return channel?.type === 'GROUP' && channel.name ? channel.name : null;
    },
    raise: (facts, extra, options) => raiseDesktopNotification(facts, extra, bridge, true, options),
    play: () => player.play(soundSettings.get().soundId, soundSettings.get().volume),
    withdraw: (tag) => bridge.withdrawNotification(tag),
    quiet: (now) => (quiet ? isQuiet(quiet, now) : false),
  });
  return { notifier, shown, withdrawn, audio };
}

const message = (overrides: Parameters<typeof makeMessage>[0] = {}): RealtimeEvent => ({ type: 'message', data: makeMessage({ channelId: 'c-group', ...overrides }) });

beforeEach(() => {
  useFakeTimersWithTestingLibrary();
  vi.setSystemTime(new Date('2026-12-15T10:00:00Z'));
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  localStorage.clear();
  soundSettings.reload();
  openConversation.set(null);
});

describe('the notifier decides', () => {
  it.each<[string, Setting, RealtimeEvent, { notified: boolean; sound: boolean }]>([
    ['a message from someone else in another conversation', { open: 'c-other' }, message(), { notified: true, sound: true }],
    ['the user’s own message, sent from another device', {}, message({ author: { id: SELF, fullName: 'Ada', avatarUrl: null } }), { notified: false, sound: false }],
    ['the open conversation, panel visible and focused', { open: 'c-group' }, message(), { notified: false, sound: false }],
    ['the open conversation with the panel hidden', { open: 'c-group', panelVisible: false }, message(), { notified: true, sound: true }],
    ['the open conversation in a window without the focus', { open: 'c-group', focused: false }, message(), { notified: true, sound: true }],
    ['sound "None"', { sound: { soundId: 'none' } }, message(), { notified: true, sound: false }],
    ['volume 0', { sound: { volume: 0 } }, message(), { notified: true, sound: false }],
    ['desktop notifications switched off', { switchValue: 'off' }, message(), { notified: false, sound: true }],
    ['a switch value other than on and off', { switchValue: 'maybe' }, message(), { notified: true, sound: true }],
    ['no permission', { permission: 'denied' }, message(), { notified: false, sound: true }],
    ['a permission still to be asked for, the system not granting', { permission: 'default' }, message(), { notified: false, sound: true }],
    ['an edit', {}, { type: 'message_edited', data: makeMessage() }, { notified: false, sound: false }],
    ['a message record that cannot be read', {}, { type: 'message', data: { id: 'm-1' } }, { notified: false, sound: false }],
  ])('%s', async (_case, setting, event, expected) => {
    const { notifier, shown, audio } = notifierIn(setting);
    await notifier.handle(event);
    expect({ notified: shown.length > 0, sound: audio.oscillators.length > 0 }).toEqual(expected);
  });

  it('is looking only with the page visible and focused, the panel visible and that conversation open', () => {
    notifierIn({ open: 'c-group' });
    expect(lookingAt('c-group')).toBe(true);
    expect(lookingAt('c-other')).toBe(false);
    vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    expect(lookingAt('c-group')).toBe(false);
  });
});

describe('the notification', () => {
  it.each<[string, string, string]>([
    ['a named group', 'c-group', 'Grace Hopper · Product Team'],
    ['a group without a name', 'c-unnamed', 'Grace Hopper'],
    ['a direct message', 'c-direct', 'Grace Hopper'],
    ['a conversation the unread counter does not know', 'c-unknown', 'Grace Hopper'],
  ])('in %s is titled %j', async (_case, channelId, title) => {
    const { notifier, shown } = notifierIn({});
    await notifier.handle(message({ channelId }));
    expect(shown).toEqual([{ title, body: 'Hello', extra: { channelId }, tag: channelId, category: 'im.received' }]);
  });

  it('tells photos from files by every attachment’s type', async () => {
    const { notifier, shown } = notifierIn({});
    const image = (id: string) => makeAttachment({ id, mimeType: 'image/png' });
    await notifier.handle(message({ body: null, attachments: [image('a'), image('b')] }));
    await notifier.handle(message({ channelId: 'c-direct', body: null, attachments: [image('a'), makeAttachment()] }));
    expect(shown.map((notification) => notification.body)).toEqual(['📎 Sent 2 photos', '📎 Sent 2 files']);
  });
});

describe('a burst of messages', () => {
  it('gets a notification for each and one sound within 1.5 s; a sound plays again after that', async () => {
    const { notifier, shown, audio } = notifierIn({ sound: { soundId: 'pop' } });
    await notifier.handle(message({ id: 'm-1' }));
    vi.advanceTimersByTime(1000);
    await notifier.handle(message({ id: 'm-2' }));
    expect(shown).toHaveLength(2);
    expect(audio.oscillators).toHaveLength(1);
    vi.advanceTimersByTime(600);
    await notifier.handle(message({ id: 'm-3' }));
    expect(audio.oscillators).toHaveLength(2);
  });

  it('does not count a sound that was not played', async () => {
    const { notifier, audio } = notifierIn({ sound: { soundId: 'none' } });
    await notifier.handle(message({ id: 'm-1' }));
    soundSettings.set({ soundId: 'pop' }, 'local');
    vi.advanceTimersByTime(200);
    await notifier.handle(message({ id: 'm-2' }));
    expect(audio.oscillators).toHaveLength(1);
  });
});

describe('one notification per conversation', () => {
  it('replaces the conversation’s notification with their number and the newest text, apart from other conversations', async () => {
    const { notifier, shown } = notifierIn({});
    for (const body of ['One', 'Two', 'Three']) await notifier.handle(message({ body }));
    await notifier.handle(message({ channelId: 'c-direct', body: 'Hi' }));
    expect(shown.map(({ tag, body }) => [tag, body])).toEqual([
      ['c-group', 'One'],
      ['c-group', '2 new messages\nTwo'],
      ['c-group', '3 new messages\nThree'],
      ['c-direct', 'Hi'],
    ]);
  });

  it('is withdrawn once its conversation is read — not by a load started before the message was heard', async () => {
    const { notifier, shown, withdrawn } = notifierIn({});
    const startedBefore = Date.now();
    vi.advanceTimersByTime(10);
    await notifier.handle(message({ body: 'One' }));
    await notifier.handle(message({ channelId: 'c-direct', body: 'Hi' }));
    const unread = new Map<string, number>();
    const load = (startedAt = Date.now()) => notifier.unreadLoaded((id) => unread.get(id), startedAt);
    load(startedBefore); // answered by the server before it had the messages
    expect(withdrawn).toEqual([]);
    vi.advanceTimersByTime(10);
    unread.set('c-group', 1).set('c-direct', 1);
    load();
    expect(withdrawn).toEqual([]);
    // Read elsewhere at once: the first load after the messages already says 0.
    unread.set('c-group', 0);
    load();
    load();
    expect(withdrawn).toEqual(['c-group']);
    // The next message there starts a new notification.
    await notifier.handle(message({ body: 'Again' }));
    expect(shown.at(-1)).toMatchObject({ tag: 'c-group', body: 'Again' });
    notifier.withdrawAll();
    expect(withdrawn).toEqual(['c-group', 'c-direct', 'c-group']);
  });
});

describe('quiet notifications', () => {
  const start = new Date('2026-12-15T10:00:00Z').getTime();
  it.each<[string, NotificationQuiet, { notified: boolean; sound: boolean }]>([
    ['paused for 30 minutes', { pausedUntil: start + 30 * 60_000, inhibited: false }, { notified: false, sound: false }],
    ['a pause that has ended', { pausedUntil: start - 1, inhibited: false }, { notified: true, sound: true }],
    ['the desktop’s do-not-disturb', { pausedUntil: null, inhibited: true }, { notified: false, sound: false }],
    ['neither', { pausedUntil: null, inhibited: false }, { notified: true, sound: true }],
  ])('%s', async (_case, quiet, expected) => {
    const { notifier, shown, audio } = notifierIn({ quiet });
    await notifier.handle(message());
    expect({ notified: shown.length > 0, sound: audio.oscillators.length > 0 }).toEqual(expected);
  });

  it('ends a 30-minute pause on the clock, and shows nothing from the pause afterwards', async () => {
    const { notifier, shown, audio } = notifierIn({ quiet: { pausedUntil: start + 30 * 60_000, inhibited: false } });
    await notifier.handle(message({ body: 'During' }));
    vi.advanceTimersByTime(29 * 60_000);
    await notifier.handle(message({ body: 'Still during' }));
    expect([shown, audio.oscillators]).toEqual([[], []]);
    vi.advanceTimersByTime(60_000);
    await notifier.handle(message({ body: 'After' }));
    expect(shown.map(({ body }) => body)).toEqual(['After']);
    expect(audio.oscillators.length).toBeGreaterThan(0);
  });
});

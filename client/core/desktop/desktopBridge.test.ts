import { createDesktopBridge, type DesktopBridge, type HostObject } from './desktopBridge';

function fakeHost(answer: unknown = null) {
  const listeners = new Map<string, (payload: unknown) => void>();
  const host = {
    invoke: vi.fn<HostObject['invoke']>(async () => answer),
    invokeBytes: vi.fn<NonNullable<HostObject['invokeBytes']>>(async () => answer),
    listen: vi.fn<HostObject['listen']>(async (event, handler) => {
      listeners.set(event, handler);
      return () => listeners.delete(event);
    }),
    ready: Promise.resolve(),
  };
  return { host, emit: (event: string, payload: unknown) => listeners.get(event)?.(payload), listeners };
}

type Call = (bridge: DesktopBridge) => Promise<unknown>;

describe('the desktop bridge in the host', () => {
  it.each<[string, Call, string, Record<string, unknown>]>([
    ['togglePanel', (b) => b.togglePanel(), 'toggle_panel', {}],
    ['hidePanel', (b) => b.hidePanel(), 'hide_panel', {}],
    ['dockBubble', (b) => b.dockBubble(), 'dock_bubble', {}],
    ['setPanelExpanded', (b) => b.setPanelExpanded(true), 'set_panel_expanded', { expanded: true }],
    [
      'resizePanel',
      (b) => b.resizePanel(500, 720.5, true, false, true),
      'resize_panel',
      { width: 500, height: 720.5, fromLeft: true, fromTop: false, done: true },
    ],
    ['setUnread', (b) => b.setUnread(7), 'set_unread', { count: 7 }],
    ['revealInFolder', (b) => b.revealInFolder('/home/u/Downloads/a b.pdf'), 'opener.reveal_item', { path: '/home/u/Downloads/a b.pdf' }],
    ['setMonitoring', (b) => b.setMonitoring(false), 'set_monitoring', { active: false }],
    ['flashIndicator', (b) => b.flashIndicator(), 'flash_indicator', {}],
    ['openExternal', (b) => b.openExternal('https://www.zelvo.test/x'), 'opener.open_url', { url: 'https://www.zelvo.test/x' }],
    ['startDragging', (b) => b.startDragging(), 'window.start_dragging', {}],
    ['showNotification', (b) => b.showNotification('Marcus Lee', 'Hi'), 'notification.show', { title: 'Marcus Lee', body: 'Hi' }],
    [
      'showNotification with extra',
      (b) => b.showNotification('Marcus Lee', 'Hi', { channelId: 'c-1' }),
      'notification.show',
      { title: 'Marcus Lee', body: 'Hi', extra: { channelId: 'c-1' } },
    ],
    [
      'showNotification for a conversation',
      (b) => b.showNotification('Marcus Lee', 'Hi', { channelId: 'c-1' }, { tag: 'c-1', category: 'im.received' }),
      'notification.show',
      { title: 'Marcus Lee', body: 'Hi', extra: { channelId: 'c-1' }, tag: 'c-1', category: 'im.received' },
    ],
    ['withdrawNotification', (b) => b.withdrawNotification('c-1'), 'notification.remove_active', { tag: 'c-1' }],
  ])('%s sends %s', async (_operation, call, command, args) => {
    const { host } = fakeHost();
    await expect(call(createDesktopBridge(host))).resolves.toBeUndefined();
    expect(host.invoke.mock.calls).toEqual([[command, args]]);
  });

  it.each<[string, Call, unknown, unknown]>([
    ['notificationPermission', (b) => b.notificationPermission(), 'default', 'default'],
    ['notificationPermission (an unknown answer)', (b) => b.notificationPermission(), 'prompt', 'denied'],
    ['requestNotificationPermission', (b) => b.requestNotificationPermission(), 'granted', 'granted'],
    ['isNotificationPermissionGranted (anything but true)', (b) => b.isNotificationPermissionGranted(), 'granted', false],
    ['deviceLabel', (b) => b.deviceLabel(), 'box (Linux)', 'box (Linux)'],
    ['isWindowVisible', (b) => b.isWindowVisible(), true, true],
    ['isPanelExpanded', (b) => b.isPanelExpanded(), true, true],
    ['isPanelExpanded (anything but true)', (b) => b.isPanelExpanded(), null, false],
    ['notificationQuiet', (b) => b.notificationQuiet(), { pausedUntil: 1797411600000, inhibited: true }, { pausedUntil: 1797411600000, inhibited: true }],
    ['notificationQuiet (odd fields read as not quiet)', (b) => b.notificationQuiet(), { pausedUntil: '9:00', inhibited: 1 }, { pausedUntil: null, inhibited: false }],
    ['notificationQuiet (no answer)', (b) => b.notificationQuiet(), null, { pausedUntil: null, inhibited: false }],
    ['collectActivity', (b) => b.collectActivity(), { activeApp: null, windowTitle: null, idleSeconds: 4 }, { activeApp: null, windowTitle: null, idleSeconds: 4 }],
  ])('%s answers what the host answers', async (_operation, call, answer, expected) => {
    await expect(call(createDesktopBridge(fakeHost(answer).host))).resolves.toEqual(expected);
  });

  it('sends a download as the raw body with the file name percent-encoded in a header', async () => {
    const { host } = fakeHost('/home/u/Downloads/Q3 plan (1).pdf');
    const bytes = new Uint8Array([1, 2, 3]).buffer;
    await expect(createDesktopBridge(host).saveDownload(bytes, 'Q3 plan/ä?.pdf')).resolves.toBe('/home/u/Downloads/Q3 plan (1).pdf');
    expect(host.invokeBytes.mock.calls).toEqual([['save_download', bytes, { 'x-file-name': 'Q3%20plan%2F%C3%A4%3F.pdf' }]]);
  });

  it('rejects with the host’s own message', async () => {
    const { host } = fakeHost();
    host.invoke.mockRejectedValueOnce("window 'panel' not found");
    await expect(createDesktopBridge(host).hidePanel()).rejects.toBe("window 'panel' not found");
  });

  it('hands host events to the subscriber until it unsubscribes', async () => {
    const { host, emit } = fakeHost();
    const seen: unknown[] = [];
    const stop = await createDesktopBridge(host).on('unread', (count) => seen.push(count));
    emit('unread', 3);
    stop();
    emit('unread', 4);
    expect(seen).toEqual([3]);
  });
});

describe('the desktop bridge outside the host', () => {
  const bridge = createDesktopBridge(undefined);

  it.each<[string, Call, unknown]>([
    ['notificationPermission', (b) => b.notificationPermission(), 'denied'],
    ['requestNotificationPermission', (b) => b.requestNotificationPermission(), 'denied'],
    ['togglePanel', (b) => b.togglePanel(), undefined],
    ['hidePanel', (b) => b.hidePanel(), undefined],
    ['dockBubble', (b) => b.dockBubble(), undefined],
    ['setPanelExpanded', (b) => b.setPanelExpanded(true), undefined],
    ['resizePanel', (b) => b.resizePanel(1, 2, false, false, true), undefined],
    ['setUnread', (b) => b.setUnread(2), undefined],
    ['deviceLabel', (b) => b.deviceLabel(), 'web'],
    ['collectActivity', (b) => b.collectActivity(), null],
    ['setMonitoring', (b) => b.setMonitoring(true), undefined],
    ['flashIndicator', (b) => b.flashIndicator(), undefined],
    ['openExternal', (b) => b.openExternal('https://example.com'), undefined],
    ['startDragging', (b) => b.startDragging(), undefined],
    ['isWindowVisible', (b) => b.isWindowVisible(), true],
    ['isPanelExpanded', (b) => b.isPanelExpanded(), false],
  ])('%s resolves to its fallback', async (_operation, call, expected) => {
    await expect(call(bridge)).resolves.toBe(expected);
  });

  it('gives subscriptions that do nothing', async () => {
    const stop = await bridge.on('panel:open', () => undefined);
    expect(stop()).toBeUndefined();
  });

  it.each<[string, Call]>([
    ['saveDownload', (b) => b.saveDownload(new ArrayBuffer(1), 'a.txt')],
    ['revealInFolder', (b) => b.revealInFolder('/tmp/a.txt')],
    ['showNotification', (b) => b.showNotification('t', 'b')],
  ])('%s is refused', async (_operation, call) => {
    await expect(call(bridge)).rejects.toThrow('only available in the desktop app');
  });
});

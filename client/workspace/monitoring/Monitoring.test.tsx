import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { makeUser } from '../../core/session/testing';
import { tokenStore } from '../../core/session/tokenStore';
import { stubChatServer, type FakeServer } from '../../core/testing/fakeServer';
import { useFakeTimersWithTestingLibrary } from '../../core/testing/fakeTimers';
import { renderClient } from '../../core/testing/renderClient';
import { CARD_REFRESH_MS, MonitoringCard } from './MonitoringCard';
import { MonitoringController } from './MonitoringController';
import type { MonitorHost } from './monitoringController';
import { appendLog, LOG_KEY, NOTICE_ACK_KEY, STATUS_KEY, updateStatus } from './monitorStore';

const NOW = Date.UTC(2026, 4, 12, 10, 0, 0);
const ago = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();

beforeEach(() => {
  useFakeTimersWithTestingLibrary();
  vi.setSystemTime(NOW);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  localStorage.clear();
});

describe('Monitoring card', () => {
  it.each([
    ['in a browser, whatever is stored', false, true],
    ['in the desktop app with monitoring off and an empty log', true, false],
  ])('is not shown %s', (_case, desktop, stored) => {
    if (stored) {
      updateStatus({ enabled: true });
      appendLog({ at: ago(10), activeApp: 'Editor', idleSeconds: 0, active: true });
    }
    const { container } = render(<MonitoringCard desktop={desktop} />);
    expect(container).toBeEmptyDOMElement();
  });

  it('while monitoring: says what is collected, when it last read and uploaded, and lists the log newest first in plain words', () => {
    updateStatus({ enabled: true, lastSampleAt: ago(42), lastUploadAt: null });
    appendLog({ at: ago(120), activeApp: null, idleSeconds: 300, active: false });
    appendLog({ at: ago(42), activeApp: 'Quarterly report viewer with a very long name', idleSeconds: 3, active: true });
    render(<MonitoringCard desktop />);
    const card = screen.getByRole('region', { name: 'Monitoring' });
    expect(within(card).getByText('Active')).toBeInTheDocument();
    expect(card).toHaveTextContent('Never your screen, screenshots, keystrokes or clipboard. Last reading 42s ago; last upload never.');
    const rows = within(card).getAllByRole('listitem');
    expect(rows.map((row) => row.textContent)).toEqual([
      expect.stringMatching(/Quarterly report viewer with a very long nameactive$/),
      expect.stringMatching(/Unknown appidle$/),
    ]);
    expect(rows[1]).toHaveTextContent(new Date(ago(120)).toLocaleString(undefined, { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' }));
  });

  it.each([
    [true, 'Active', true],
    [false, 'Off', false],
  ])('clears the local log at once (monitoring on: %s); the card stays only while monitoring is on', async (enabled, badge, stays) => {
    updateStatus({ enabled });
    appendLog({ at: ago(60), activeApp: 'Editor', idleSeconds: 0, active: true });
    render(<MonitoringCard desktop />);
    const card = screen.getByRole('region', { name: 'Monitoring' });
    expect(within(card).getByText(badge)).toBeInTheDocument();
    if (!enabled) expect(card).toHaveTextContent('This device isn’t being monitored.');
    await userEvent.setup({ advanceTimers: vi.advanceTimersByTime }).click(within(card).getByRole('button', { name: 'Clear local log' }));
    act(() => vi.advanceTimersByTime(CARD_REFRESH_MS));
    expect(localStorage.getItem(LOG_KEY)).toBeNull();
    expect(screen.queryAllByRole('listitem')).toHaveLength(0);
    expect(screen.queryByRole('region', { name: 'Monitoring' }) !== null).toBe(stays);
  });

  it('picks up new readings as it refreshes', () => {
    updateStatus({ enabled: true });
    render(<MonitoringCard desktop />);
    expect(screen.queryAllByRole('listitem')).toHaveLength(0);
    appendLog({ at: ago(1), activeApp: 'Terminal', idleSeconds: 61, active: false });
    act(() => vi.advanceTimersByTime(CARD_REFRESH_MS));
    expect(screen.getByRole('listitem')).toHaveTextContent('Terminalidle');
  });
});

describe('monitoring in the signed-in client', () => {
  let server: FakeServer;
  const host = (): MonitorHost => ({
    deviceLabel: vi.fn(async () => 'desk-7 (linux)'),
    collectActivity: vi.fn(async () => ({ activeApp: 'Editor', windowTitle: 'notes.txt', idleSeconds: 2 })),
    setMonitoring: vi.fn(async () => undefined),
    flashIndicator: vi.fn(async () => undefined),
    // The panel starts hidden, as it does at a start with a stored sign-in.
    isWindowVisible: vi.fn(async () => false),
    togglePanel: vi.fn(async () => undefined),
  });

  beforeEach(() => {
    server = stubChatServer();
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(makeUser()));
    server.on('GET /api/monitor/policy', Response.json({ data: { enabled: true } }));
    server.on('POST /api/monitor/consent', Response.json({ data: { recorded: true } }));
  });

  it('in a browser asks nothing and shows nothing', async () => {
    const fake = host();
    renderClient({ signedInWork: <MonitoringController signedIn desktop={false} host={fake} /> });
    await screen.findByRole('heading', { name: 'Chat page' });
    await act(() => vi.advanceTimersByTimeAsync(10 * 60_000));
    expect(server.requestsTo('GET /api/monitor/policy')).toHaveLength(0);
    expect(fake.collectActivity).not.toHaveBeenCalled();
    expect(fake.togglePanel).not.toHaveBeenCalled();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('opens the hidden panel for the notice that only "I understand" closes, and records consent with the device label', async () => {
    const fake = host();
    renderClient({ signedInWork: <MonitoringController signedIn desktop host={fake} /> });
    const notice = await screen.findByRole('dialog', { name: 'This device is monitored' });
    expect(notice).toHaveTextContent('the app you’re using and its window title');
    expect(notice).toHaveTextContent('It never captures your screen, screenshots, keystrokes, or clipboard.');
    expect(fake.setMonitoring).toHaveBeenCalledWith(true);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(fake.togglePanel).toHaveBeenCalledTimes(1);
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    await user.keyboard('{Escape}');
    expect(screen.getByRole('dialog', { name: 'This device is monitored' })).toBeInTheDocument();

    await user.click(within(notice).getByRole('button', { name: 'I understand' }));
    expect(screen.queryByRole('dialog', { name: 'This device is monitored' })).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(server.requestsTo('POST /api/monitor/consent').map((request) => request.body)).toEqual([{ deviceLabel: 'desk-7 (linux)' }]);
    expect(localStorage.getItem(NOTICE_ACK_KEY)).toBe('1');
    expect(JSON.parse(localStorage.getItem(STATUS_KEY)!)).toMatchObject({ enabled: true, noticeAcknowledged: true });
  });
});

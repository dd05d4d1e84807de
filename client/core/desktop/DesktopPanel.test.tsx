import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MotionGlobalConfig } from 'motion/react';
import { StrictMode } from 'react';
import { ThemeProvider } from '../../workspace/themes/ThemeProvider';
import { resetThemeState } from '../../workspace/themes/testing';
import { createDesktopBridge, type DesktopBridge, type HostEventName, type HostEvents } from './desktopBridge';
import { DesktopPanel } from './DesktopPanel';
import { isPanelVisible } from './panelVisible';

function fakeBridge() {
  const handlers = new Map<string, (payload: unknown) => void>();
  const bridge = {
    ...createDesktopBridge(undefined),
    togglePanel: vi.fn(async () => undefined),
    hidePanel: vi.fn(async () => undefined),
    dockBubble: vi.fn(async () => undefined),
    setPanelExpanded: vi.fn(async (_expanded: boolean) => undefined),
    resizePanel: vi.fn(async (..._size: unknown[]) => undefined),
    openExternal: vi.fn(async (_url: string) => undefined),
    startDragging: vi.fn(async () => undefined),
    isWindowVisible: vi.fn(async () => false),
    isPanelExpanded: vi.fn(async () => false),
    on: vi.fn(async (event: string, callback: (payload: never) => void) => {
      const handler = callback as (payload: unknown) => void;
      handlers.set(event, handler);
      return () => {
        if (handlers.get(event) === handler) handlers.delete(event);
      };
    }),
  } satisfies DesktopBridge;
  const emit = <E extends HostEventName>(event: E, payload: HostEvents[E]) => act(() => handlers.get(event)?.(payload));
  return { bridge, emit, handlers };
}

function renderPanel(bridge: DesktopBridge) {
  return render(
    <StrictMode>
      <ThemeProvider>
        <DesktopPanel bridge={bridge}>
          <a href="https://www.zelvo.test/applications">All applications</a>
          <a href="/settings">Settings</a>
        </DesktopPanel>
      </ThemeProvider>
    </StrictMode>,
  );
}

beforeAll(() => {
  MotionGlobalConfig.skipAnimations = true;
});
afterAll(() => {
  MotionGlobalConfig.skipAnimations = false;
});
afterEach(() => {
  resetThemeState();
});

async function openedPanel() {
  const host = fakeBridge();
  renderPanel(host.bridge);
  await waitFor(() => expect(host.handlers.has('panel:open')).toBe(true));
  await host.emit('panel:open', { originX: 382, originY: 654 });
  await waitFor(() => expect(host.bridge.dockBubble).toHaveBeenCalled());
  return host;
}

describe('the desktop panel', () => {
  it('asks the host once to open it when nobody is signed in, after listening to the panel’s events', async () => {
    const { bridge, handlers } = fakeBridge();
    let listening: string[] = [];
    bridge.togglePanel.mockImplementation(async () => void (listening = [...handlers.keys()]));
    const view = renderPanel(bridge);
    await waitFor(() => expect(bridge.togglePanel).toHaveBeenCalledTimes(1));
    expect(listening).toEqual(expect.arrayContaining(['panel:open', 'panel:close']));
    expect(document.documentElement).toHaveClass('desktop-panel');

    view.unmount();
    expect(document.documentElement).not.toHaveClass('desktop-panel');
    renderPanel(bridge);
    await waitFor(() => expect(bridge.on).toHaveBeenCalledTimes(12)); // three subscriptions per mount, StrictMode mounts twice
    expect(bridge.togglePanel).toHaveBeenCalledTimes(1);
  });

  it('stays hidden when a token is stored', async () => {
    localStorage.setItem('zelvo_token', 'tok');
    const { bridge, handlers } = fakeBridge();
    renderPanel(bridge);
    await waitFor(() => expect(handlers.size).toBe(3));
    await new Promise((r) => setTimeout(r));
    expect(bridge.togglePanel).not.toHaveBeenCalled();
  });

  it('shows its card at once when the page is loaded into the shown panel, without asking the host', async () => {
    const { bridge } = fakeBridge();
    bridge.isWindowVisible.mockResolvedValue(true);
    renderPanel(bridge);
    await screen.findByRole('button', { name: 'Close chat' });
    await waitFor(() => expect(bridge.dockBubble).toHaveBeenCalled());
    expect(isPanelVisible()).toBe(true);
    expect(bridge.togglePanel).not.toHaveBeenCalled();
  });

  it('shows the compact-view control when the page is loaded into the expanded panel', async () => {
    const { bridge } = fakeBridge();
    bridge.isWindowVisible.mockResolvedValue(true);
    bridge.isPanelExpanded.mockResolvedValue(true);
    renderPanel(bridge);
    await userEvent.click(await screen.findByRole('button', { name: 'Compact view' }));
    await waitFor(() => expect(bridge.setPanelExpanded).toHaveBeenCalledWith(false));
  });

  it('opens on the host’s event with the close symbol on the docked bubble and counts as visible', async () => {
    await openedPanel();
    expect(isPanelVisible()).toBe(true);
    expect(screen.getByRole('button', { name: 'Close chat' })).toBeInTheDocument();
  });

  it.each([
    ['the close button', () => userEvent.click(screen.getByRole('button', { name: 'Close' }))],
    ['the minimise button', () => userEvent.click(screen.getByRole('button', { name: 'Minimize to bubble' }))],
    ['Ctrl+W', () => userEvent.keyboard('{Control>}w{/Control}')],
    ['Cmd+Shift+W', () => userEvent.keyboard('{Meta>}{Shift>}W{/Shift}{/Meta}')],
  ])('closes with %s: the card shrinks, then the host hides the window', async (_how, act) => {
    const { bridge } = await openedPanel();
    await act();
    await waitFor(() => expect(bridge.hidePanel).toHaveBeenCalledTimes(1));
    expect(isPanelVisible()).toBe(false);
    expect(screen.getByRole('button', { name: 'Open chat' })).toBeInTheDocument();
  });

  it('closes once for the close button followed by the host’s panel:close', async () => {
    const { bridge, emit } = await openedPanel();
    await userEvent.click(screen.getByRole('button', { name: 'Close' }));
    await emit('panel:close', null);
    await waitFor(() => expect(bridge.hidePanel).toHaveBeenCalled());
    await new Promise((r) => setTimeout(r, 50));
    expect(bridge.hidePanel).toHaveBeenCalledTimes(1);
  });

  it('switches between the expanded and the compact size', async () => {
    const { bridge } = await openedPanel();
    await userEvent.click(screen.getByRole('button', { name: 'Expand' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Compact view' }));
    await screen.findByRole('button', { name: 'Expand' });
    expect(bridge.setPanelExpanded.mock.calls).toEqual([[true], [false]]);
  });

  it('moves the window when the title bar is pressed, but not when its buttons are', async () => {
    const { bridge } = await openedPanel();
    const close = screen.getByRole('button', { name: 'Close' });
    fireEvent.pointerDown(close, { button: 0, buttons: 1 });
    expect(bridge.startDragging).not.toHaveBeenCalled();
    fireEvent.pointerDown(close.parentElement!.parentElement!, { button: 2, buttons: 2 });
    expect(bridge.startDragging).not.toHaveBeenCalled();
    fireEvent.pointerDown(close.parentElement!.parentElement!, { button: 0, buttons: 1 });
    expect(bridge.startDragging).toHaveBeenCalledTimes(1);
  });

  it('opens links to other sites in the system browser and leaves the client’s own alone', async () => {
    const { bridge } = await openedPanel();
    const external = fireEvent.click(screen.getByRole('link', { name: 'All applications' }));
    const internal = fireEvent.click(screen.getByRole('link', { name: 'Settings' }));
    expect({ external, internal }).toEqual({ external: false, internal: true }); // false: navigation cancelled
    expect(bridge.openExternal.mock.calls).toEqual([['https://www.zelvo.test/applications']]);
  });

  it('shows the unread count on the docked bubble', async () => {
    const { emit } = await openedPanel();
    await emit('unread', 120);
    expect(screen.getByRole('button', { name: 'Close chat' })).toHaveTextContent('99+');
  });

  it('resizes the window from a grip', async () => {
    const { bridge } = await openedPanel();
    const grip = document.querySelector('[data-edge="se"]')!;
    fireEvent.pointerDown(grip, { button: 0, buttons: 1, pointerId: 1, screenX: 500, screenY: 500 });
    fireEvent.pointerMove(grip, { button: -1, buttons: 1, pointerId: 1, screenX: 520, screenY: 510 });
    // The grip may lose the pointer while the window changes size: the rest lands elsewhere.
    const elsewhere = screen.getByRole('link', { name: 'Settings' });
    fireEvent.pointerMove(elsewhere, { button: -1, buttons: 1, pointerId: 1, screenX: 540, screenY: 530 });
    fireEvent.pointerUp(elsewhere, { button: 0, buttons: 0, pointerId: 1, screenX: 540, screenY: 530 });
    const { innerWidth: width, innerHeight: height } = window;
    await waitFor(() =>
      expect(bridge.resizePanel.mock.calls).toEqual([
        [width + 20, height + 10, false, false, false],
        [width + 40, height + 30, false, false, true],
      ]),
    );
    // The gesture is over: later moves send nothing.
    fireEvent.pointerMove(elsewhere, { button: -1, buttons: 1, pointerId: 1, screenX: 600, screenY: 600 });
    await new Promise((r) => setTimeout(r, 20));
    expect(bridge.resizePanel).toHaveBeenCalledTimes(2);
  });
});

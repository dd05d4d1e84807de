import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { SessionProvider } from '../session/SessionProvider';
import { makeUser } from '../session/testing';
import { tokenStore } from '../session/tokenStore';
import { stubChatServer, type FakeServer } from '../testing/fakeServer';
import { ModuleTour, MOBILE_TOUR_SLOT_ID, PageTour } from './ModuleTour';
import { APP_TOUR_STEPS, CHAT_PAGE_TOUR } from './tourSteps';

// Anchors are laid out by hand: the test DOM has no layout, so an element's
// box comes from its data-box attribute ("left top width height").
function Anchor({ name, box }: { name: string; box?: string }) {
  return <div data-tour={name} data-box={box} />;
}

function layOut() {
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    const [left = 0, top = 0, width = 0, height = 0] = (this.getAttribute('data-box') ?? '').split(' ').map(Number);
    return DOMRect.fromRect({ x: left, y: top, width, height });
  });
}

const hide = (name: string) => document.querySelector(`[data-tour="${name}"]`)!.removeAttribute('data-box');

const tooltip = () => screen.getByRole('dialog');
const stepCounter = (text: string) => screen.findByText(text);

describe('guided tours', () => {
  let server: FakeServer;
  const completions = () => server.requests.filter((request) => request.path.startsWith('/auth/me/tours/')).map((request) => request.path);

  function renderTours(toursSeen: string[], page: 'app' | 'chat' | 'both' = 'both', anchors = <ChatAnchors />) {
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(makeUser({ toursSeen })));
    return render(
      <SessionProvider>
        <div id={MOBILE_TOUR_SLOT_ID} data-testid="slot" />
        {anchors}
        {page !== 'chat' && (
          <ModuleTour tourId="team-chat" steps={APP_TOUR_STEPS}>
            {(replay) => (
              <button type="button" onClick={replay}>
                How to use this app
              </button>
            )}
          </ModuleTour>
        )}
        {page !== 'app' && <PageTour tourId={CHAT_PAGE_TOUR.id} steps={CHAT_PAGE_TOUR.steps} />}
      </SessionProvider>,
    );
  }

  function ChatAnchors() {
    return (
      <>
        <Anchor name="nav-chat" box="0 60 200 36" />
        <Anchor name="chat-new" box="300 70 120 32" />
        <Anchor name="chat-composer" box="300 600 600 60" />
      </>
    );
  }

  beforeEach(() => {
    layOut();
    server = stubChatServer();
    server.on('POST /auth/me/tours/team-chat/complete', () => Response.json({ toursSeen: ['team-chat'] }));
    server.on('POST /auth/me/tours/chat-page/complete', () => Response.json({ toursSeen: ['team-chat', 'chat-page'] }));
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
  });

  it('holds a page tour back until the application tour is completed, then starts it', async () => {
    renderTours([]);
    await stepCounter('Step 1 of 3');
    expect(within(tooltip()).getByRole('heading', { name: 'Chat' })).toBeInTheDocument();
    expect(screen.getAllByRole('dialog')).toHaveLength(1);

    // The library and board anchors are not on this page: Next runs past them to the end.
    await userEvent.click(screen.getByRole('button', { name: 'Next' }));
    await stepCounter('Step 1 of 2');
    expect(within(tooltip()).getByRole('heading', { name: 'Start a conversation' })).toBeInTheDocument();
    expect(completions()).toEqual(['/auth/me/tours/team-chat/complete']);
    expect(server.requestsTo('POST /auth/me/tours/team-chat/complete')[0]!.body).toEqual({});
  });

  it('walks forwards and back and records completion on Finish', async () => {
    renderTours(['team-chat'], 'chat');
    await stepCounter('Step 1 of 2');
    expect(screen.queryByRole('button', { name: 'Back' })).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Next' }));
    expect(within(tooltip()).getByRole('heading', { name: 'Send messages and files' })).toBeInTheDocument();
    expect(tooltip()).toHaveAttribute('data-placement', 'top');
    await userEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(screen.getByText('Step 1 of 2')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Next' }));
    await userEvent.click(screen.getByRole('button', { name: 'Finish' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    await waitFor(() => expect(completions()).toEqual(['/auth/me/tours/chat-page/complete']));
  });

  it('counts skipping as completion', async () => {
    renderTours(['team-chat'], 'chat');
    await stepCounter('Step 1 of 2');
    await userEvent.click(screen.getByRole('button', { name: 'Skip tour' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    await waitFor(() => expect(completions()).toEqual(['/auth/me/tours/chat-page/complete']));
  });

  it('completes at once, showing nothing, when none of its anchors are shown', async () => {
    renderTours([], 'app', <Anchor name="nav-chat" />);
    await waitFor(() => expect(completions()).toEqual(['/auth/me/tours/team-chat/complete']));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('starts again from the first step when the user record is loaded again', async () => {
    renderTours(['team-chat'], 'chat');
    await stepCounter('Step 1 of 2');
    await userEvent.click(screen.getByRole('button', { name: 'Next' }));
    expect(screen.getByText('Step 2 of 2')).toBeInTheDocument();
    act(() => {
      document.dispatchEvent(new Event('visibilitychange'));
    });
    expect(await stepCounter('Step 1 of 2')).toBeInTheDocument();
  });

  it('moves past a step whose anchor vanished when the window is resized', async () => {
    renderTours(['team-chat'], 'chat');
    await stepCounter('Step 1 of 2');
    hide('chat-new');
    act(() => {
      window.dispatchEvent(new Event('resize'));
    });
    expect(await stepCounter('Step 2 of 2')).toBeInTheDocument();
  });

  it('follows its anchor when the page moves it without a resize or a scroll', async () => {
    renderTours(['team-chat'], 'chat');
    await stepCounter('Step 1 of 2');
    // Placed below the anchor: 8 px under its bottom edge.
    expect(tooltip().style.top).toBe('110px');
    // A bar arriving above the anchor pushes it down by 48 px.
    act(() => document.querySelector('[data-tour="chat-new"]')!.setAttribute('data-box', '300 118 120 32'));
    await waitFor(() => expect(tooltip().style.top).toBe('158px'));
  });

  it('brings an anchor outside the window into view, and leaves one inside it where it is', async () => {
    const scrolled: string[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this.getAttribute('data-tour') ?? '');
    };
    try {
      renderTours(['team-chat'], 'chat', (
        <>
          <Anchor name="chat-new" box="300 70 120 32" />
          <Anchor name="chat-composer" box="300 2000 600 60" />
        </>
      ));
      await stepCounter('Step 1 of 2');
      await userEvent.click(screen.getByRole('button', { name: 'Next' }));
      await stepCounter('Step 2 of 2');
      expect(scrolled).toEqual(['chat-composer']);
    } finally {
      // The test DOM has no scrolling of its own.
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    }
  });

  it('brings into view an anchor below the fold of a marked stage, though still inside the window', async () => {
    const scrolled: string[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this.getAttribute('data-tour') ?? '');
    };
    try {
      renderTours(['team-chat'], 'chat', (
        <div data-tour-stage="" data-box="0 0 400 500">
          <Anchor name="chat-new" box="300 550 60 30" />
        </div>
      ));
      await stepCounter('Step 1 of 2');
      expect(scrolled).toEqual(['chat-new']);
    } finally {
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    }
  });

  it('keeps the tooltip within a marked stage, such as the desktop panel’s card, rather than the whole window', async () => {
    renderTours(['team-chat'], 'chat', (
      <div data-tour-stage="" data-box="20 20 400 560">
        <Anchor name="chat-new" box="380 40 30 20" />
      </div>
    ));
    await stepCounter('Step 1 of 2');
    // In the stage's own coordinates: 320 px wide, pushed left to end 12 px inside its right edge (400 − 320 − 12).
    expect(tooltip().style.left).toBe('68px');
    expect(tooltip().style.top).toBe('48px');
    const stage = tooltip().parentElement!;
    expect([stage.style.left, stage.style.top, stage.style.width, stage.style.height]).toEqual(['20px', '20px', '400px', '560px']);
  });

  it('starts again at the next load of the user when recording the completion failed', async () => {
    server.on('POST /auth/me/tours/chat-page/complete', () => Response.json({ error: 'down' }, { status: 503 }));
    renderTours(['team-chat'], 'chat');
    await stepCounter('Step 1 of 2');
    await userEvent.click(screen.getByRole('button', { name: 'Skip tour' }));
    await waitFor(() => expect(completions()).toHaveLength(1));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    act(() => {
      document.dispatchEvent(new Event('visibilitychange'));
    });
    expect(await stepCounter('Step 1 of 2')).toBeInTheDocument();
  });

  it('replays a completed tour from the second replay button, placed in the header slot', async () => {
    renderTours(['team-chat', 'chat-page'], 'chat');
    await waitFor(() => expect(server.requestsTo('GET /auth/me')).toHaveLength(1));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(screen.getAllByRole('button', { name: 'How to use this page' })).toHaveLength(2);
    await userEvent.click(within(screen.getByTestId('slot')).getByRole('button', { name: 'How to use this page' }));
    expect(screen.getByText('Step 1 of 2')).toBeInTheDocument();
  });
});

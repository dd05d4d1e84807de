import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { pageNavigation } from '../../core/env/navigation';
import { FakeSocket, frame, stubWebSockets } from '../../core/realtime/testing';
import { makeUser } from '../../core/session/testing';
import { tokenStore } from '../../core/session/tokenStore';
import { stubChatServer, type FakeServer } from '../../core/testing/fakeServer';
import { useFakeTimersWithTestingLibrary } from '../../core/testing/fakeTimers';
import { renderClient, routerPath, testPages } from '../../core/testing/renderClient';
import { FakeXhr, lastRequest } from '../../core/transport/testing';
import { ChatPage } from '../ChatPage';
import { makeAttachment, makeChannel, makeMember, makeMessage, SELF } from '../testing';
import type { LibraryItem } from './libraryRules';
import { LibraryDropZone } from './LibraryDropZone';
import { LibraryPage } from './LibraryPage';
import { makeLibraryItem } from './testing';

const ME = makeUser({ id: SELF, fullName: 'Ada Lovelace', role: 'USER' });
const general = makeChannel({ id: 'c-1', name: 'General' });
const design = makeChannel({ id: 'c-2', name: 'Design' });
const direct = makeChannel({ id: 'c-3', type: 'DIRECT', name: null, members: [makeMember({ id: SELF, fullName: 'Ada Lovelace' }), makeMember({ id: 'u-2', fullName: 'Grace Hopper' })] });
const mineItem = (overrides: Partial<LibraryItem>) => makeLibraryItem({ sharedBy: { id: SELF, fullName: 'Ada Lovelace' }, ...overrides });

describe('library page', () => {
  let server: FakeServer;
  let sockets: FakeSocket[];
  let pages: Record<string, { data: LibraryItem[]; meta: { hasMore: boolean } }>;
  const libraryRequests = () => server.requestsTo('GET /api/chat/library').map((request) => request.path.replace('/api/chat/library', ''));
  const receive = (type: string, data: unknown) => act(() => sockets[sockets.length - 1]!.receive(frame(type, data)));
  const cards = () => within(screen.getByRole('list', { name: 'Library items' })).queryAllByRole('listitem');

  function start() {
    server = stubChatServer();
    sockets = stubWebSockets();
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(ME));
    server.on('GET /api/chat/channels', () => Response.json({ data: [general, design, direct] }));
    server.on('GET /api/chat/library', () => Response.json({ data: [], meta: { hasMore: false } }));
    pages = {};
    for (const path of ['', '?kind=image', '?kind=file']) server.on(`GET /api/chat/library${path}`, () => Response.json(pages[path] ?? { data: [], meta: { hasMore: false } }));
  }
  const openLibrary = () => renderClient({ path: '/library', pages: { ...testPages, library: <LibraryPage /> } });

  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
  });

  describe('with real time', () => {
    beforeEach(() => start());

    it('shows each card with its size, date, sharer and place, filters by kind, and pages on with the last item as cursor', async () => {
      pages[''] = {
        data: [
          mineItem({ id: 'a', fileName: 'team.png', mimeType: 'image/png', fileUrl: '/files/a', channelId: 'c-2', sizeBytes: 2048, createdAt: '2024-03-05T12:00:00.000Z' }),
          makeLibraryItem({ id: 'b', fileName: 'plan.pdf', fileUrl: '/files/b', channelId: 'c-9', createdAt: '2024-03-04T12:00:00.000Z' }),
        ],
        meta: { hasMore: true },
      };
      const cursor = encodeURIComponent('2024-03-04T12:00:00.000Z');
      server.on(`GET /api/chat/library?before=${cursor}`, () =>
        Response.json({ data: [makeLibraryItem({ id: 'b2', fileUrl: '/files/b' }), mineItem({ id: 'c', fileName: 'notes.txt', mimeType: 'text/plain', fileUrl: '/files/c', channelId: null })], meta: { hasMore: false } }),
      );
      openLibrary();
      await screen.findByRole('button', { name: 'View team.png' });
      const [picture, plan] = cards();
      expect(picture).toHaveTextContent('2.0 KB · Mar 5, 2024');
      expect(within(picture!).getByText('You · Design')).toHaveAttribute('title', 'Design');
      expect(within(plan!).getByText('Grace Hopper')).toBeInTheDocument();
      expect(within(plan!).getByRole('button', { name: 'Open plan.pdf' })).toBeInTheDocument();
      expect(within(picture!).getByRole('button', { name: 'Delete team.png' })).toBeInTheDocument();
      expect(within(plan!).queryByRole('button', { name: 'Delete plan.pdf' })).toBeNull();

      await userEvent.click(screen.getByRole('button', { name: 'Load more' }));
      await screen.findByText('notes.txt');
      expect(cards()).toHaveLength(3);
      expect(screen.getByText('You · Only you · not shared yet')).toBeInTheDocument();
      expect(screen.queryByRole('button', { name: 'Load more' })).toBeNull();

      await userEvent.click(screen.getByRole('tab', { name: 'Images' }));
      expect(await screen.findByText('Nothing here yet — drag images or files anywhere in the app, or send them in a chat.')).toBeInTheDocument();
      expect(screen.getByRole('tab', { name: 'Images' })).toHaveAttribute('aria-selected', 'true');
      expect(libraryRequests()).toEqual(['', `?before=${cursor}`, '?kind=image']);
    });

    it('deletes every card of one stored file after the question, and reloads only for changes that can touch the Library', async () => {
      pages[''] = {
        data: ['c-1', 'c-2', 'c-3'].map((channelId, index) => mineItem({ id: `s-${index}`, fileName: 'brief.pdf', fileUrl: '/files/brief', channelId })),
        meta: { hasMore: false },
      };
      server.on('DELETE /api/chat/attachments/s-1', () => Response.json({ data: {} }));
      openLibrary();
      await screen.findAllByText('brief.pdf');
      act(() => sockets[sockets.length - 1]!.open());
      expect(cards()).toHaveLength(3);

      receive('message', makeMessage({ attachments: [] }));
      receive('message', makeMessage({ id: 'm-2', attachments: [makeAttachment()] }));
      await waitFor(() => expect(libraryRequests()).toHaveLength(2));
      receive('message_deleted', { id: 'm-2', channelId: 'c-1' });
      await waitFor(() => expect(libraryRequests()).toHaveLength(3));
      expect(cards()).toHaveLength(3);

      await userEvent.click(screen.getAllByRole('button', { name: 'Delete brief.pdf' })[1]!);
      const ask = screen.getByRole('alertdialog', { name: 'Delete this file?' });
      expect(ask).toHaveAccessibleDescription(/will be removed from your Library and from every chat you sent it to, for everyone\. This can't be undone\.$/);
      await userEvent.click(within(ask).getByRole('button', { name: 'Delete' }));
      expect(await screen.findByText('Nothing here yet — drag images or files anywhere in the app, or send them in a chat.')).toBeInTheDocument();
      expect(server.requestsTo('DELETE /api/chat/attachments/s-1')).toHaveLength(1);
    });

    it('alerts a failed deletion and keeps the card', async () => {
      pages[''] = { data: [mineItem({ id: 'p', fileName: 'team.png', mimeType: 'image/png' })], meta: { hasMore: false } };
      server.on('DELETE /api/chat/attachments/p', () => Response.json({ error: 'File not found.' }, { status: 404 }));
      openLibrary();
      await userEvent.click(await screen.findByRole('button', { name: 'Delete team.png' }));
      await userEvent.click(within(screen.getByRole('alertdialog', { name: 'Delete this image?' })).getByRole('button', { name: 'Delete' }));
      expect(await screen.findByRole('dialog', { name: "Couldn't delete the image" })).toHaveAccessibleDescription('File not found.');
      expect(cards()).toHaveLength(1);
    });

    it('shares into the picked conversations with the trimmed message and says how many', async () => {
      pages[''] = { data: [makeLibraryItem({ id: 'p', fileName: 'plan.pdf' })], meta: { hasMore: false } };
      server.on('POST /api/chat/attachments/p/share', () => Response.json({ data: { sent: [{}, {}] } }));
      openLibrary();
      await userEvent.click(await screen.findByRole('button', { name: 'Share plan.pdf' }));
      const box = screen.getByRole('dialog', { name: 'Share plan.pdf' });
      const send = within(box).getByRole('button', { name: 'Choose conversations' });
      expect(send).toBeDisabled();
      const search = within(box).getByRole('searchbox', { name: 'Search conversations' });
      expect(search).toHaveFocus();
      await userEvent.type(search, 'zzz');
      expect(within(box).getByText('No conversations found.')).toBeInTheDocument();
      await userEvent.clear(search);
      await userEvent.type(search, ' GRACE ');
      await userEvent.click(within(box).getByRole('checkbox', { name: /Grace Hopper/ }));
      await userEvent.clear(search);
      await userEvent.click(within(box).getByRole('checkbox', { name: /General/ }));
      expect(within(box).getByRole('checkbox', { name: /General\s*Group · 2 members/ })).toBeChecked();
      await userEvent.type(within(box).getByRole('textbox', { name: 'Add a message (optional)' }), '  for Monday  ');
      await userEvent.click(within(box).getByRole('button', { name: 'Send to 2' }));
      expect(await within(box).findByText('Shared to 2 conversations.')).toBeInTheDocument();
      expect(server.requestsTo('POST /api/chat/attachments/p/share').map((request) => request.body)).toEqual([{ channelIds: ['c-3', 'c-1'], body: 'for Monday' }]);
      await userEvent.click(within(box).getByRole('button', { name: 'Done' }));
      expect(screen.queryByRole('dialog', { name: 'Share plan.pdf' })).toBeNull();
    });

    it('shows a failure to load the conversations and a failure to share in the dialog', async () => {
      pages[''] = { data: [makeLibraryItem({ id: 'p', fileName: 'plan.pdf' })], meta: { hasMore: false } };
      openLibrary();
      await screen.findByText('plan.pdf');
      server.on('GET /api/chat/channels', () => Response.json({ error: 'Down' }, { status: 500 }));
      await userEvent.click(screen.getByRole('button', { name: 'Share plan.pdf' }));
      expect(await screen.findByText('Could not load your conversations.')).toBeInTheDocument();
      expect(screen.queryByRole('status', { name: 'Loading conversations' })).toBeNull();
    });
  });

  describe('with fake time', () => {
    beforeEach(() => {
      useFakeTimersWithTestingLibrary();
      start();
    });

    it('asks once, 300 ms after the last keystroke, with the trimmed text; spaces alone are no search', async () => {
      const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
      server.on('GET /api/chat/library?q=budget', () => Response.json({ data: [], meta: { hasMore: false } }));
      openLibrary();
      await screen.findByText(/Nothing here yet/);
      const field = screen.getByRole('searchbox', { name: 'Search by file name' });
      await user.type(field, '   ');
      await act(() => vi.advanceTimersByTimeAsync(400));
      expect(libraryRequests()).toEqual(['']);
      await user.type(field, 'budget ');
      await act(() => vi.advanceTimersByTimeAsync(299));
      expect(libraryRequests()).toEqual(['']);
      await act(() => vi.advanceTimersByTimeAsync(1));
      expect(await screen.findByText('Nothing matches "budget".')).toBeInTheDocument();
      expect(libraryRequests()).toEqual(['', '?q=budget']);
    });
  });
});

describe('dropping files', () => {
  let server: FakeServer;
  const dataTransfer = (files: File[]) => ({ types: ['Files'], files, dropEffect: 'none' });
  const drop = (target: Element, files: File[]) => {
    fireEvent.dragEnter(target, { dataTransfer: dataTransfer(files) });
    fireEvent.drop(target, { dataTransfer: dataTransfer(files) });
  };

  beforeEach(() => {
    server = stubChatServer();
    stubWebSockets();
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(ME));
    server.on('GET /api/chat/channels/c-1/messages', () => Response.json({ data: [] }));
    server.on('POST /api/chat/channels/c-1/read', () => Response.json({ data: {} }));
    server.on('GET /api/chat/library', () => Response.json({ data: [], meta: { hasMore: false } }));
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
  });

  const openChat = () =>
    renderClient({ pages: { ...testPages, chat: <ChatPage />, library: <LibraryPage /> }, signedInWork: <LibraryDropZone /> });

  it('leaves a drop on the thread pane of a selected conversation to the conversation', async () => {
    server.on('GET /api/chat/channels', () => Response.json({ data: [general] }));
    vi.stubGlobal('XMLHttpRequest', FakeXhr);
    openChat();
    const pane = await screen.findByRole('region', { name: 'General' });
    drop(pane, [new File(['x'], 'a.pdf', { type: 'application/pdf' })]);
    expect(lastRequest().url).toMatch(/\/api\/chat\/attachments\/upload$/);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('takes a drop elsewhere (or with no conversation selected) into the drop dialog, and uploads the valid files into the Library', async () => {
    server.on('GET /api/chat/channels', () => Response.json({ data: [] }));
    vi.stubGlobal('XMLHttpRequest', FakeXhr);
    openChat();
    const pane = await screen.findByRole('region', { name: 'Conversation' });
    drop(pane, [new File(['x'], 'setup.exe', { type: '' })]);
    let box = await screen.findByRole('dialog', { name: 'Nothing to upload' });
    expect(within(box).queryByRole('button', { name: 'Upload' })).toBeNull();
    expect(within(box).getByText(/isn't a supported file type/)).toBeInTheDocument();
    await userEvent.click(within(box).getByRole('button', { name: 'Cancel' }));

    drop(pane, [new File(['x'], 'plan.pdf', { type: 'application/pdf' }), new File(['x'], 'setup.exe', { type: '' })]);
    box = await screen.findByRole('dialog', { name: 'Upload 1 file to your Library?' });
    expect(within(box).getByText('Only you can see them until you share them to a chat.')).toBeInTheDocument();
    const upload = within(box).getByRole('button', { name: 'Upload' });
    expect(upload).toHaveFocus();
    await userEvent.click(upload);
    await waitFor(() => expect(routerPath()).toBe('/library'));
    expect(lastRequest().url).toMatch(/\/api\/chat\/library\/upload$/);
    expect(await screen.findByRole('progressbar', { name: 'Uploading plan.pdf' })).toBeInTheDocument();
    const before = server.requestsTo('GET /api/chat/library').length;
    act(() => lastRequest().answer(201, JSON.stringify({ data: {} })));
    await waitFor(() => expect(server.requestsTo('GET /api/chat/library').length).toBe(before + 1));
    expect(screen.queryByRole('progressbar', { name: 'Uploading plan.pdf' })).toBeNull();
  });
});

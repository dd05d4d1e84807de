import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { setPanelVisible } from '../core/desktop/panelVisible';
import { pageNavigation } from '../core/env/navigation';
import { FakeSocket, frame, stubWebSockets } from '../core/realtime/testing';
import { makeUser } from '../core/session/testing';
import { tokenStore } from '../core/session/tokenStore';
import { stubChatServer, type FakeServer } from '../core/testing/fakeServer';
import { holdAnswers } from '../core/testing/heldAnswers';
import { FakeXhr, lastRequest } from '../core/transport/testing';
import { renderClient, testPages } from '../core/testing/renderClient';
import { ChatPage } from './ChatPage';
import { unreadCounter } from './conversations/unreadStore';
import { dropUserKeeping } from './outbox/userOutbox';
import type { Channel, ChatMessage } from './records';
import { makeAttachment, makeChannel, makeMember, makeMessage, SELF } from './testing';

const ME = makeUser({ id: SELF, fullName: 'Ada Lovelace' });
const GRACE = makeMember({ id: 'u-2', fullName: 'Grace Hopper' });
const general = makeChannel({ id: 'c-1', name: 'General', unreadCount: 2 });
const direct = makeChannel({ id: 'c-2', type: 'DIRECT', name: null, members: [makeMember({ id: SELF, fullName: 'Ada Lovelace' }), GRACE], unreadCount: 3 });
const fromGrace = (overrides: Partial<ChatMessage> = {}) => makeMessage({ author: { id: GRACE.id, fullName: GRACE.fullName, avatarUrl: null }, ...overrides });
const mine = (overrides: Partial<ChatMessage> = {}) => makeMessage({ author: { id: SELF, fullName: 'Ada Lovelace', avatarUrl: null }, ...overrides });

// Every case renders the whole signed-in client around the page and drives it
// with the keyboard and mouse: on a machine shared by many, more than 5 s.
describe('chat page', { timeout: 15_000 }, () => {
  let server: FakeServer;
  let sockets: FakeSocket[];
  const socket = () => sockets[sockets.length - 1]!;
  const receive = (type: string, data: unknown) => act(() => socket().receive(frame(type, data)));

  function serve(list: readonly Channel[], messages: Record<string, readonly ChatMessage[]> = {}) {
    server.on('GET /api/chat/channels', () => Response.json({ data: list }));
    for (const channel of list) {
      server.on(`GET /api/chat/channels/${channel.id}/messages`, () => Response.json({ data: messages[channel.id] ?? [] }));
      server.on(`POST /api/chat/channels/${channel.id}/read`, () => Response.json({ data: { ok: true } }));
    }
  }

  const openChat = (path = '/') => renderClient({ path, pages: { ...testPages, chat: <ChatPage /> } });
  const reads = () => server.requests.filter((request) => request.method === 'POST' && request.path.endsWith('/read')).map((request) => request.path);
  const row = (name: string) => within(screen.getByRole('list', { name: 'Conversations' })).getByRole('button', { name: new RegExp(`^${name}`) });

  beforeEach(() => {
    server = stubChatServer();
    sockets = stubWebSockets();
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
    // A tab counts as read only while it has the focus.
    vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(ME));
  });
  afterEach(async () => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    // The counter is the app's one: a load it still has timed would land in the next test.
    unreadCounter.reset();
    await dropUserKeeping();
    localStorage.clear();
    setPanelVisible(true);
  });

  it('selects the first conversation, marks it read and zeroes its count at once, keeping the others', async () => {
    serve([general, direct], { 'c-1': [fromGrace({ body: 'Hi Ada' })] });
    openChat();
    await screen.findByText('Hi Ada');
    expect(reads()).toEqual(['/api/chat/channels/c-1/read']);
    expect(within(row('General')).queryByLabelText(/unread/)).toBeNull();
    expect(within(row('Grace Hopper')).getByLabelText('3 unread')).toHaveTextContent('3');
    expect(screen.getByRole('heading', { name: 'General' })).toBeInTheDocument();
  });

  it('says so for empty lists and selects nothing; the archived toggle switches lists and clears the selection', async () => {
    serve([]);
    server.on('GET /api/chat/channels?archived=true', () => Response.json({ data: [] }));
    openChat();
    expect(await screen.findByText('No conversations yet — start one above.')).toBeInTheDocument();
    expect(screen.getByText('Select a conversation to start chatting.')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Show archived groups' }));
    expect(await screen.findByText('No archived groups.')).toBeInTheDocument();
    expect(server.requestsTo('GET /api/chat/channels').map((request) => request.path)).toContain('/api/chat/channels?archived=true');
    await userEvent.click(screen.getByRole('button', { name: 'Back to conversations' }));
    expect(await screen.findByText('No conversations yet — start one above.')).toBeInTheDocument();
  });

  it('honours ?channel= on the first list only, and falls back to the first conversation when it is not there', async () => {
    serve([general, direct]);
    openChat('/?channel=c-2');
    await screen.findByRole('heading', { name: 'Grace Hopper' });
    act(() => window.dispatchEvent(new CustomEvent('zelvo:open-channel', { detail: 'c-1' })));
    await screen.findByRole('heading', { name: 'General' });
  });

  it('ignores a requested conversation that is not in the list', async () => {
    serve([general, direct]);
    openChat('/?channel=c-9');
    expect(await screen.findByRole('heading', { name: 'General' })).toBeInTheDocument();
  });

  it('leaves a message in the open conversation unread while the panel is hidden, and reads it when the panel shows', async () => {
    serve([general, direct], { 'c-1': [] });
    openChat();
    await screen.findByText('No messages yet — say hello!');
    act(() => socket().open());
    expect(reads()).toHaveLength(1);

    setPanelVisible(false);
    server.on('GET /api/chat/channels', () => Response.json({ data: [{ ...general, unreadCount: 1 }, direct] }));
    receive('message', fromGrace({ id: 'm-9', channelId: 'c-1', body: 'Are you there?' }));
    await screen.findByText('Are you there?');
    await waitFor(() => expect(within(row('General')).getByLabelText('1 unread')).toBeInTheDocument());
    expect(reads()).toHaveLength(1);

    act(() => setPanelVisible(true));
    await waitFor(() => expect(reads()).toHaveLength(2));
    expect(within(row('General')).queryByLabelText(/unread/)).toBeNull();
  });

  it('applies edits and deletions in place, and only reloads the list for a message elsewhere', async () => {
    // The unread counter loads the same list on a timer of its own; only the page's reloads are counted here.
    vi.spyOn(unreadCounter, 'refresh').mockImplementation(() => undefined);
    serve([general, direct], { 'c-1': [fromGrace({ id: 'm-1', body: 'first draft' })] });
    openChat();
    await screen.findByText('first draft');
    act(() => socket().open());
    const lists = () => server.requestsTo('GET /api/chat/channels').length;
    const before = lists();

    receive('message_edited', fromGrace({ id: 'm-1', body: 'second draft', editedAt: '2026-12-15T10:05:00.000Z' }));
    expect(await screen.findByText('second draft')).toBeInTheDocument();
    expect(screen.getByText('· edited')).toBeInTheDocument();
    receive('message_edited', fromGrace({ id: 'm-404', body: 'not loaded' }));
    receive('message', fromGrace({ id: 'm-2', channelId: 'c-2', body: 'elsewhere' }));
    await waitFor(() => expect(lists()).toBe(before + 1));
    expect(screen.queryByText('elsewhere')).toBeNull();
    expect(screen.queryByText('not loaded')).toBeNull();

    receive('message_deleted', { id: 'm-1', channelId: 'c-1' });
    expect(await screen.findByText('No messages yet — say hello!')).toBeInTheDocument();
    expect(lists()).toBe(before + 1);
  });

  it('edits in place: Enter saves the trimmed text, the same text sends nothing, Escape cancels', async () => {
    serve([general], { 'c-1': [mine({ id: 'm-1', body: 'Helo' })] });
    server.on('PATCH /api/chat/messages/m-1', () => Response.json({ data: {} }));
    openChat();
    await screen.findByText('Helo');

    await userEvent.click(screen.getByRole('button', { name: 'Edit message' }));
    await userEvent.keyboard('{Enter}');
    expect(screen.queryByRole('textbox', { name: 'Edit message' })).toBeNull();

    await userEvent.click(screen.getByRole('button', { name: 'Edit message' }));
    const box = screen.getByRole('textbox', { name: 'Edit message' });
    await userEvent.type(box, 'lo{Shift>}{Enter}{/Shift}  ');
    expect(box).toHaveValue('Helolo\n  ');
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('textbox', { name: 'Edit message' })).toBeNull();
    expect(server.requestsTo('PATCH /api/chat/messages/m-1')).toHaveLength(0);

    await userEvent.click(screen.getByRole('button', { name: 'Edit message' }));
    await userEvent.type(screen.getByRole('textbox', { name: 'Edit message' }), 'lo there {Enter}');
    await waitFor(() => expect(server.requestsTo('PATCH /api/chat/messages/m-1').map((request) => request.body)).toEqual([{ body: 'Helolo there' }]));
  });

  it('deletes picked messages in batches and says how many could not be deleted', async () => {
    const own = Array.from({ length: 9 }, (_, index) => mine({ id: `m-${index + 1}`, body: `note ${index + 1}` }));
    serve([general], { 'c-1': [...own, fromGrace({ id: 'g-1', body: 'not mine' })] });
    for (const message of own) {
      server.on(`DELETE /api/chat/messages/${message.id}`, () =>
        message.id === 'm-3' || message.id === 'm-7' ? Response.json({ error: 'Gone' }, { status: 500 }) : Response.json({ data: { id: message.id } }),
      );
    }
    openChat();
    await screen.findByText('note 9');
    await userEvent.click(screen.getByRole('button', { name: 'Select messages' }));
    const bar = screen.getByRole('region', { name: 'Selected messages' });
    const all = within(bar).getByRole('checkbox', { name: 'Select all' });
    expect(within(bar).getByRole('button', { name: 'Delete' })).toBeDisabled();
    await userEvent.click(screen.getAllByRole('checkbox', { name: 'Select message' })[0]!);
    expect(all).toHaveAttribute('aria-checked', 'mixed');
    await userEvent.click(all);
    expect(all).toBeChecked();
    expect(within(bar).getByText('9 selected')).toBeInTheDocument();
    await userEvent.click(within(bar).getByRole('button', { name: 'Delete' }));
    const ask = screen.getByRole('alertdialog', { name: 'Delete 9 messages?' });
    await userEvent.click(within(ask).getByRole('button', { name: 'Delete' }));
    const alert = await screen.findByRole('dialog', { name: '2 messages not deleted' });
    expect(alert).toHaveAccessibleDescription('Please try again.');
    expect(screen.getByText('note 3')).toBeInTheDocument();
    expect(screen.getByText('note 7')).toBeInTheDocument();
    expect(screen.queryByText('note 1')).toBeNull();
    expect(screen.queryByRole('region', { name: 'Selected messages' })).toBeNull();
  });

  it('sends the trimmed text with Enter under an id of its own, and keeps each conversation’s draft apart', async () => {
    serve([general, direct]);
    server.on('POST /api/chat/channels/c-2/messages', () => Response.json({ data: mine({ id: 'm-9', channelId: 'c-2', body: 'see you at 3' }) }, { status: 201 }));
    openChat();
    await screen.findByRole('heading', { name: 'General' });
    const field = () => screen.getByRole('textbox', { name: 'Message' });
    await userEvent.type(field(), '   {Enter}');
    expect(server.requests.filter((request) => request.path.endsWith('/messages') && request.method === 'POST')).toHaveLength(0);

    // A sentence written for one conversation stays with it.
    await userEvent.type(field(), 'for the group');
    await userEvent.click(row('Grace Hopper'));
    await screen.findByRole('heading', { name: 'Grace Hopper' });
    expect(field()).toHaveValue('');
    expect(row('General')).toHaveTextContent('Draft: for the group');

    await userEvent.type(field(), ' see you at 3 {Enter}');
    expect(field()).toHaveValue('');
    await waitFor(() =>
      expect(server.requestsTo('POST /api/chat/channels/c-2/messages').map((request) => request.body)).toEqual([
        { body: 'see you at 3', clientMessageId: expect.stringMatching(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/) },
      ]),
    );
    // The answer's record takes the pending row's place: one message, sent.
    await waitFor(() => expect(document.querySelector('[data-message-id="m-9"]')).not.toBeNull());
    expect(screen.getAllByText('see you at 3')).toHaveLength(1);
    expect(document.querySelector('[data-pending]')).toBeNull();

    await userEvent.click(row('General'));
    await screen.findByRole('heading', { name: 'General' });
    expect(field()).toHaveValue('for the group');
  });

  it('clears only what was sent: text typed while the post is on its way stays', async () => {
    serve([general]);
    const posts = holdAnswers(server, 'POST /api/chat/channels/c-1/messages');
    openChat();
    await screen.findByRole('heading', { name: 'General' });
    const field = screen.getByRole('textbox', { name: 'Message' });
    await userEvent.type(field, 'first{Enter}');
    expect(within(screen.getByRole('list', { name: 'Messages' })).getByText('Sending…')).toBeInTheDocument();
    await userEvent.type(field, 'second');
    await act(() => posts.answer(0, mine({ id: 'm-1', channelId: 'c-1', body: 'first' })));
    expect(field).toHaveValue('second');
    expect(within(screen.getByRole('list', { name: 'Messages' })).queryByText('Sending…')).toBeNull();
  });

  it.each([
    ['a refusal: stopped with the server’s reason', 403, { error: 'This group is archived. Restore it first.' }, 'This group is archived. Restore it first.', 'Retry'],
    ['a server error: queued for a retry', 503, { error: 'Down for maintenance.' }, 'Not sent yet — will retry', 'Retry now'],
  ])('keeps a message that did not go — %s', async (_name, status, answer, said, retryLabel) => {
    serve([general]);
    server.on('POST /api/chat/channels/c-1/messages', () => Response.json(answer, { status }));
    openChat();
    await screen.findByRole('heading', { name: 'General' });
    await userEvent.type(screen.getByRole('textbox', { name: 'Message' }), 'hello{Enter}');
    const messages = screen.getByRole('list', { name: 'Messages' });
    expect(await within(messages).findByText(said)).toBeInTheDocument();
    expect(within(messages).getByText('hello')).toBeInTheDocument();
    expect(within(messages).getByRole('button', { name: retryLabel })).toBeInTheDocument();

    await userEvent.click(within(messages).getByRole('button', { name: 'Delete' }));
    expect(screen.queryByText('hello')).toBeNull();
    expect(screen.getByText('No messages yet — say hello!')).toBeInTheDocument();
  });

  it('says once, beside the composer, how long the server asked to wait', async () => {
    serve([general]);
    server.on('POST /api/chat/channels/c-1/messages', () => Response.json({ error: 'Too many messages.' }, { status: 429, headers: { 'Retry-After': '8' } }));
    openChat();
    await screen.findByRole('heading', { name: 'General' });
    await userEvent.type(screen.getByRole('textbox', { name: 'Message' }), 'one more{Enter}');
    expect(await screen.findByText('Slow down — sending again in 8 s')).toHaveAttribute('role', 'status');
    expect(within(screen.getByRole('list', { name: 'Messages' })).getByText('Not sent yet — will retry')).toBeInTheDocument();
    expect(server.requestsTo('POST /api/chat/channels/c-1/messages')).toHaveLength(1);
  });

  it('shows a message written while the conversation cannot load, waiting to be sent', async () => {
    serve([general]);
    server.on('GET /api/chat/channels/c-1/messages', () => Promise.reject(new TypeError('Failed to fetch')));
    server.on('POST /api/chat/channels/c-1/messages', () => Promise.reject(new TypeError('Failed to fetch')));
    openChat();
    await screen.findByRole('heading', { name: 'General' });
    await userEvent.type(screen.getByRole('textbox', { name: 'Message' }), 'written offline{Enter}');
    const messages = await screen.findByRole('list', { name: 'Messages' });
    expect(await within(messages).findByText('Not sent yet — will retry')).toBeInTheDocument();
    expect(within(messages).getByText('written offline')).toBeInTheDocument();
    expect(screen.getByLabelText('Loading messages')).toBeInTheDocument();
  });

  it('isolates every file name, so a right-to-left override inside one cannot disguise its extension', async () => {
    const tricky = 'invoice\u202Etxt.exe';
    serve([general], { 'c-1': [fromGrace({ body: null, attachments: [makeAttachment({ fileName: tricky, mimeType: 'application/json' })] })] });
    openChat();
    const button = await screen.findByTitle(`Download ${tricky}`);
    expect(within(button).getByText(tricky).tagName).toBe('BDI');

    vi.stubGlobal('XMLHttpRequest', FakeXhr);
    const picker = document.querySelector<HTMLInputElement>('input[type="file"]')!;
    const uploaded = 'notes\u202Egnp.json';
    await userEvent.upload(picker, new File(['{}'], uploaded, { type: 'application/json' }));
    const progress = await screen.findByRole('list', { name: 'Uploads in progress' });
    expect(within(progress).getByText(uploaded).tagName).toBe('BDI');
    act(() => lastRequest().answer(200, JSON.stringify({ data: makeAttachment({ id: 'a-9', fileName: uploaded }) })));
    const chips = await screen.findByRole('list', { name: 'Attached files' });
    expect(within(chips).getByText(uploaded).tagName).toBe('BDI');

    // A refused one is named isolated inside the alert's text.
    await userEvent.upload(picker, new File(['MZ'], tricky, { type: 'application/octet-stream' }));
    const alert = await screen.findByRole('dialog', { name: "Some files weren't attached" });
    expect(alert).toHaveAccessibleDescription(expect.stringContaining(`"\u2068${tricky}\u2069" isn't a supported file type.`));
  });

  it('shows the drop overlay while files are dragged over the thread and not for other drags', async () => {
    serve([general]);
    openChat();
    await screen.findByRole('heading', { name: 'General' });
    const thread = screen.getByRole('region', { name: 'General' });
    const files = { types: ['Files'], files: [] as File[], dropEffect: 'none' };
    const drag = (type: string, dataTransfer: object) => {
      const event = new Event(type, { bubbles: true, cancelable: true });
      Object.defineProperty(event, 'dataTransfer', { value: dataTransfer });
      act(() => void thread.dispatchEvent(event));
      return event;
    };
    drag('dragenter', { types: ['text/plain'] });
    expect(screen.queryByText('Drop to send to General')).toBeNull();
    expect(drag('dragenter', files).defaultPrevented).toBe(true);
    drag('dragenter', files);
    drag('dragleave', files);
    expect(screen.getByText('Drop to send to General')).toBeInTheDocument();
    drag('dragover', files);
    expect(files.dropEffect).toBe('copy');
    drag('dragleave', files);
    expect(screen.queryByText('Drop to send to General')).toBeNull();
  });
  it('opens a picture in the photo viewer among the conversation’s pictures in timeline order, and closes it with another conversation', async () => {
    const picture = (id: string, fileName: string) => makeAttachment({ id, fileName, mimeType: 'image/png', fileUrl: `http://files.test/${id}.webp` });
    serve([general, direct], {
      'c-1': [
        fromGrace({ id: 'm-1', body: null, attachments: [picture('p-1', 'first.png'), makeAttachment({ id: 'd-1' }), picture('p-2', 'second.png')] }),
        mine({ id: 'm-2', body: 'and one more', attachments: [picture('p-3', 'third.png')] }),
      ],
    });
    openChat();
    await userEvent.click(await screen.findByRole('button', { name: 'View photo third.png' }));
    const viewer = screen.getByRole('dialog', { name: 'Photo 3 of 3' });
    expect(within(viewer).getByRole('img', { name: 'third.png' })).toHaveAttribute('src', 'http://files.test/p-3.webp');
    expect(within(viewer).getByText(/^Ada Lovelace · /)).toBeInTheDocument();
    await userEvent.click(within(viewer).getByRole('button', { name: 'Previous photo' }));
    expect(screen.getByRole('dialog', { name: 'Photo 2 of 3' })).toContainElement(screen.getByRole('img', { name: 'second.png' }));

    act(() => window.dispatchEvent(new CustomEvent('zelvo:open-channel', { detail: 'c-2' })));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: /^Photo/ })).toBeNull());
  });
});

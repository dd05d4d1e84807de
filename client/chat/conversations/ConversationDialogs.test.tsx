import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { pageNavigation } from '../../core/env/navigation';
import { FakeSocket, frame, stubWebSockets } from '../../core/realtime/testing';
import { makeUser } from '../../core/session/testing';
import { tokenStore } from '../../core/session/tokenStore';
import { stubChatServer, type FakeServer } from '../../core/testing/fakeServer';
import { renderClient, testPages } from '../../core/testing/renderClient';
import { FakeXhr, lastRequest } from '../../core/transport/testing';
import { ChatPage } from '../ChatPage';
import type { Channel } from '../records';
import { makeChannel, makeMember, SELF } from '../testing';

const ME = makeUser({ id: SELF, fullName: 'Ada Lovelace' });
const ada = (isAdmin: boolean) => makeMember({ id: SELF, fullName: 'Ada Lovelace', isAdmin });
const GRACE = makeMember({ id: 'u-2', fullName: 'Grace Hopper' });
const ALAN = makeMember({ id: 'u-3', fullName: 'Alan Turing' });
const PEOPLE = [
  { id: 'u-2', fullName: 'Grace Hopper', email: 'grace@lumen.example', avatarUrl: null },
  { id: 'u-3', fullName: 'Alan Turing', email: 'alan@lumen.example', avatarUrl: null },
];
const direct = makeChannel({ id: 'c-2', type: 'DIRECT', name: null, members: [ada(false), GRACE] });
const ok = () => Response.json({ data: {} });

// Every case renders the whole signed-in chat page and walks a dialog through
// several server round trips: on a machine shared by many, more than 5 s.
describe('conversation dialogs', { timeout: 15_000 }, () => {
  let server: FakeServer;
  let sockets: FakeSocket[];
  let list: Channel[];

  beforeEach(() => {
    server = stubChatServer();
    sockets = stubWebSockets();
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(ME));
    server.on('GET /api/chat/channels', () => Response.json({ data: list }));
    server.on('GET /api/chat/users', () => Response.json({ data: PEOPLE }));
    for (const id of ['c-1', 'c-2', 'c-3']) {
      server.on(`GET /api/chat/channels/${id}/messages`, () => Response.json({ data: [] }));
      server.on(`POST /api/chat/channels/${id}/read`, ok);
    }
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
  });

  const openChat = () => renderClient({ pages: { ...testPages, chat: <ChatPage /> } });
  const dialog = (name: string) => screen.getByRole('dialog', { name });
  const openSettings = async () => {
    await userEvent.click(await screen.findByRole('button', { name: 'Group settings' }));
    return dialog('Group settings');
  };
  const confirm = async (title: string, label: string) => {
    const ask = await screen.findByRole('alertdialog', { name: title });
    await userEvent.click(within(ask).getByRole('button', { name: label }));
  };

  it('starts a group only with a name, clears the picks when the mode changes, and selects the direct message the server answers', async () => {
    list = [makeChannel({ id: 'c-1', name: 'General' })];
    server.on('POST /api/chat/channels', () => {
      list = [...list, direct];
      return Response.json({ data: { id: 'c-2' } });
    });
    openChat();
    await userEvent.click(await screen.findByRole('button', { name: 'New' }));
    const box = dialog('New conversation');
    const start = within(box).getByRole('button', { name: 'Start Conversation' });
    expect(within(box).getByText('Who do you want to message?')).toBeInTheDocument();

    await userEvent.click(within(box).getByRole('button', { name: 'Group Channel' }));
    expect(within(box).getByRole('group', { name: 'Add members' })).toBeInTheDocument();
    await userEvent.click(await within(box).findByRole('checkbox', { name: /Grace Hopper/ }));
    await userEvent.click(within(box).getByRole('checkbox', { name: /Alan Turing/ }));
    await userEvent.type(within(box).getByRole('textbox', { name: 'Channel name' }), '   ');
    await userEvent.click(start);
    expect(within(box).getByRole('alert')).toHaveTextContent('Give the group a name.');
    expect(server.requestsTo('POST /api/chat/channels')).toHaveLength(0);

    await userEvent.click(within(box).getByRole('button', { name: 'Direct Message' }));
    expect(start).toBeDisabled();
    await userEvent.type(within(box).getByRole('searchbox', { name: 'Search people' }), 'grace');
    expect(within(box).queryByRole('radio', { name: /Alan Turing/ })).toBeNull();
    await userEvent.click(within(box).getByRole('radio', { name: /Grace Hopper/ }));
    await userEvent.click(start);

    await screen.findByRole('heading', { name: 'Grace Hopper' });
    expect(server.requestsTo('POST /api/chat/channels').map((request) => request.body)).toEqual([{ type: 'DIRECT', memberIds: ['u-2'] }]);
    expect(screen.queryByRole('dialog', { name: 'New conversation' })).toBeNull();
  });

  it('shows a member what they may not change, and only "Leave group" on their own row', async () => {
    list = [makeChannel({ id: 'c-1', name: 'General', isAdmin: false, members: [ada(false), { ...GRACE, isAdmin: true }] })];
    openChat();
    const box = await openSettings();
    expect(within(box).getByRole('textbox', { name: 'Group name' })).toBeDisabled();
    expect(within(box).getByText('Only group admins can change the photo.')).toBeInTheDocument();
    expect(within(box).queryByRole('button', { name: /Upload photo|Save|^Add$|Make admin|Remove admin|Remove member|Archive group/ })).toBeNull();
    expect(within(box).getAllByRole('button', { name: 'Leave group' })).toHaveLength(1);
    expect(within(box).getByText('Ada Lovelace (you)')).toBeInTheDocument();
    expect(within(box).getByText('Admin')).toBeInTheDocument();
  });

  it('lets an admin rename, add, change the admin right and remove, reloading after each and keeping the dialog on the fresh record', async () => {
    let general = makeChannel({ id: 'c-1', name: 'General', isAdmin: true, members: [ada(true), GRACE] });
    list = [general];
    server.on('PATCH /api/chat/channels/c-1', () => {
      general = { ...general, name: 'Ops' };
      list = [general];
      return ok();
    });
    server.on('POST /api/chat/channels/c-1/members', () => {
      general = { ...general, members: [...general.members, ALAN] };
      list = [general];
      return ok();
    });
    server.on('PATCH /api/chat/channels/c-1/members/u-2', () => Response.json({ error: 'Nope' }, { status: 403 }));
    server.on('DELETE /api/chat/channels/c-1/members/u-3', () => {
      general = { ...general, members: general.members.filter((member) => member.id !== 'u-3') };
      list = [general];
      return ok();
    });
    openChat();
    const box = await openSettings();

    const save = within(box).getByRole('button', { name: 'Save' });
    expect(save).toBeDisabled();
    const field = within(box).getByRole('textbox', { name: 'Group name' });
    await userEvent.clear(field);
    await userEvent.type(field, '  Ops {Enter}');
    await screen.findByRole('heading', { name: 'Ops' });
    expect(server.requestsTo('PATCH /api/chat/channels/c-1').map((request) => request.body)).toEqual([{ name: 'Ops' }]);
    expect(save).toBeDisabled();

    await userEvent.click(within(box).getByRole('button', { name: 'Add' }));
    const section = within(box).getByRole('region', { name: 'Add members' });
    await userEvent.click(await within(section).findByRole('checkbox', { name: /Alan Turing/ }));
    expect(within(section).queryByRole('checkbox', { name: /Grace Hopper/ })).toBeNull();
    await userEvent.click(within(section).getByRole('button', { name: 'Add 1' }));
    expect(await within(box).findByRole('heading', { name: 'Members (3)' })).toBeInTheDocument();
    expect(server.requestsTo('POST /api/chat/channels/c-1/members').map((request) => request.body)).toEqual([{ userIds: ['u-3'] }]);

    await userEvent.click(within(box).getByRole('button', { name: 'Make admin: Grace Hopper' }));
    expect(await within(box).findByRole('alert')).toHaveTextContent('Failed to update admin status.');
    expect(server.requestsTo('PATCH /api/chat/channels/c-1/members/u-2').map((request) => request.body)).toEqual([{ isAdmin: true }]);
    expect(within(box).getByRole('button', { name: 'Remove admin: Ada Lovelace' })).toBeDisabled();

    await userEvent.click(within(box).getByRole('button', { name: 'Remove member: Alan Turing' }));
    const ask = await screen.findByRole('alertdialog', { name: 'Remove Alan Turing?' });
    expect(ask).toHaveAccessibleDescription("They'll lose access to this group's messages.");
    await userEvent.click(within(ask).getByRole('button', { name: 'Remove' }));
    expect(await within(box).findByRole('heading', { name: 'Members (2)' })).toBeInTheDocument();
    expect(within(box).queryByRole('alert')).toBeNull();
  });

  it('closes after archiving and after leaving, and whenever a live reload no longer lists the group', async () => {
    const general = makeChannel({ id: 'c-1', name: 'General', isAdmin: true, members: [ada(true), GRACE] });
    const product = makeChannel({ id: 'c-3', name: 'Product', members: [ada(false), GRACE] });
    list = [general, product];
    server.on('PATCH /api/chat/channels/c-1', () => {
      list = [product];
      return ok();
    });
    server.on('DELETE /api/chat/channels/c-3/members/u-1', () => Response.json({ error: 'Nope' }, { status: 500 }));
    openChat();

    await openSettings();
    await userEvent.click(within(dialog('Group settings')).getByRole('button', { name: 'Archive group' }));
    await confirm('Archive this group?', 'Archive');
    await screen.findByRole('heading', { name: 'Product' });
    expect(server.requestsTo('PATCH /api/chat/channels/c-1').map((request) => request.body)).toEqual([{ archived: true }]);
    expect(screen.queryByRole('dialog', { name: 'Group settings' })).toBeNull();

    const box = await openSettings();
    await userEvent.click(within(box).getByRole('button', { name: 'Leave group' }));
    await confirm('Leave this group?', 'Leave');
    expect(await within(box).findByRole('alert')).toHaveTextContent('Failed to remove member.');

    // Someone removes the user elsewhere: the list no longer has the group.
    list = [];
    act(() => sockets[sockets.length - 1]!.receive(frame('members_updated', { channelId: 'c-3' })));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Group settings' })).toBeNull());
  });

  it('refuses an SVG or an oversized photo with the reason, and uploads a picture with its progress', async () => {
    list = [makeChannel({ id: 'c-1', name: 'General', isAdmin: true, members: [ada(true), GRACE] })];
    openChat();
    const box = await openSettings();
    expect(within(box).getByText('Everyone in the group sees this photo.')).toBeInTheDocument();
    const chooser = within(box).getByLabelText('Photo file');
    await userEvent.upload(chooser, new File(['<svg/>'], 'logo.svg', { type: 'image/svg+xml' }), { applyAccept: false });
    const refusal = await screen.findByRole('dialog', { name: "Can't use that photo" });
    expect(refusal).toHaveAccessibleDescription('Use a PNG, JPEG, WebP or GIF image.');
    await userEvent.click(within(refusal).getByRole('button', { name: 'OK' }));
    await userEvent.upload(chooser, new File([new Uint8Array(5_242_881)], 'big.png', { type: 'image/png' }));
    const tooBig = await screen.findByRole('dialog', { name: "Can't use that photo" });
    expect(tooBig).toHaveAccessibleDescription('Photos can be up to 5 MB.');
    await userEvent.click(within(tooBig).getByRole('button', { name: 'OK' }));

    vi.stubGlobal('XMLHttpRequest', FakeXhr);
    await userEvent.upload(chooser, new File(['png'], 'team.png', { type: 'image/png' }));
    const upload = lastRequest();
    expect(upload.url).toMatch(/\/api\/chat\/channels\/c-1\/avatar$/);
    act(() => upload.upload.emit('progress', { lengthComputable: true, loaded: 40, total: 100 }));
    expect(within(box).getByRole('progressbar', { name: 'Uploading photo' })).toHaveTextContent('40%');
    list = [{ ...list[0]!, avatarUrl: 'http://files.test/team.png' }];
    act(() => upload.answer(200, JSON.stringify({ data: {} })));
    expect(await within(box).findByRole('button', { name: 'Change photo' })).toBeInTheDocument();
    expect(within(box).queryByRole('progressbar')).toBeNull();
  });
});

import { makeChannel, makeMember, SELF } from '../testing';
import { canSaveName, groupRights, memberActions } from './groupRights';
import { createRequest, matchingUsers, pick } from './newConversation';
import { photoProblem } from './photoRules';

const me = (isAdmin: boolean) => makeMember({ id: SELF, fullName: 'Ada Lovelace', isAdmin });
const grace = (isAdmin: boolean) => makeMember({ id: 'u-2', fullName: 'Grace Hopper', isAdmin });
const ARCHIVED = '2026-01-01T00:00:00.000Z';

describe('group settings rights', () => {
  // Each case: who I am in the group, and what the dialog offers on my row and on Grace's.
  it.each([
    {
      who: 'admin of an active group',
      channel: makeChannel({ isAdmin: true, members: [me(true), grace(true)] }),
      rights: { canEdit: true, archiveAction: 'archive' },
      mine: { admin: { title: 'Remove admin', makeAdmin: false, disabled: false }, removal: 'Leave group' },
      hers: { admin: { title: 'Remove admin', makeAdmin: false, disabled: false }, removal: 'Remove member' },
    },
    {
      who: 'last admin',
      channel: makeChannel({ isAdmin: true, members: [me(true), grace(false)] }),
      rights: { canEdit: true, archiveAction: 'archive' },
      mine: { admin: { title: 'Remove admin', makeAdmin: false, disabled: true }, removal: 'Leave group' },
      hers: { admin: { title: 'Make admin', makeAdmin: true, disabled: false }, removal: 'Remove member' },
    },
    {
      who: 'member',
      channel: makeChannel({ isAdmin: false, members: [me(false), grace(true)] }),
      rights: { canEdit: false, archiveAction: null },
      mine: { admin: null, removal: 'Leave group' },
      hers: { admin: null, removal: null },
    },
    {
      who: 'admin of an archived group',
      channel: makeChannel({ isAdmin: true, archivedAt: ARCHIVED, members: [me(true), grace(false)] }),
      rights: { canEdit: false, archiveAction: 'restore' },
      mine: { admin: null, removal: null },
      hers: { admin: null, removal: null },
    },
    {
      who: 'member of an archived group',
      channel: makeChannel({ isAdmin: false, archivedAt: ARCHIVED, members: [me(false), grace(true)] }),
      rights: { canEdit: false, archiveAction: null },
      mine: { admin: null, removal: null },
      hers: { admin: null, removal: null },
    },
  ])('$who', ({ channel, rights, mine, hers }) => {
    expect(groupRights(channel)).toMatchObject(rights);
    expect(memberActions(channel, channel.members[0]!, SELF)).toEqual(mine);
    expect(memberActions(channel, channel.members[1]!, SELF)).toEqual(hers);
  });

  it.each([
    ['Team', 'Team', false, false],
    ['  Team  ', 'Team', false, false],
    ['   ', 'Team', false, false],
    ['Team 2', 'Team', false, true],
    ['Team 2', 'Team', true, false],
    ['Group', null, false, true],
  ])('name %j over %j (renaming %s) can be saved: %s', (field, current, renaming, expected) => {
    expect(canSaveName(field, current, renaming)).toBe(expected);
  });
});

describe('new conversation', () => {
  it('a direct pick replaces the previous one; a group pick toggles in the order picked', () => {
    expect(pick('DIRECT', ['a'], 'b')).toEqual(['b']);
    expect(pick('GROUP', ['a'], 'b')).toEqual(['a', 'b']);
    expect(pick('GROUP', ['a', 'b', 'c'], 'b')).toEqual(['a', 'c']);
  });

  it.each([
    { mode: 'DIRECT', name: 'ignored', picked: [], expected: { kind: 'nothing' } },
    { mode: 'GROUP', name: 'Team', picked: [], expected: { kind: 'nothing' } },
    { mode: 'GROUP', name: '   ', picked: ['a', 'b'], expected: { kind: 'refused', error: 'Give the group a name.' } },
    { mode: 'GROUP', name: '  Team  ', picked: ['b', 'a'], expected: { kind: 'send', body: { type: 'GROUP', name: 'Team', memberIds: ['b', 'a'] } } },
    // A direct message never carries a name, so the server can answer the one that exists already.
    { mode: 'DIRECT', name: 'left over', picked: ['a'], expected: { kind: 'send', body: { type: 'DIRECT', memberIds: ['a'] } } },
  ] as const)('$mode with $picked.length picks and name $name', ({ mode, name, picked, expected }) => {
    expect(createRequest(mode, name, picked)).toEqual(expected);
  });

  it('the search matches names and addresses, ignoring case and outer spaces', () => {
    const people = [
      { id: '1', fullName: 'Grace Hopper', email: 'grace@x.example', avatarUrl: null },
      { id: '2', fullName: 'Alan Turing', email: 'alan@x.example', avatarUrl: null },
    ];
    expect(matchingUsers(people, '  HOP ').map((user) => user.id)).toEqual(['1']);
    expect(matchingUsers(people, 'alan@').map((user) => user.id)).toEqual(['2']);
    expect(matchingUsers(people, ' ').map((user) => user.id)).toEqual(['1', '2']);
  });
});

describe('photo checks', () => {
  it.each([
    [{ type: 'image/png', size: 5_242_880 }, null],
    [{ type: 'image/png', size: 5_242_881 }, 'Photos can be up to 5 MB.'],
    [{ type: 'image/svg+xml', size: 100 }, 'Use a PNG, JPEG, WebP or GIF image.'],
    [{ type: '', size: 100 }, 'Use a PNG, JPEG, WebP or GIF image.'],
    [{ type: 'image/gif', size: 1 }, null],
  ])('%j → %s', (file, problem) => {
    expect(photoProblem(file)).toBe(problem);
  });
});

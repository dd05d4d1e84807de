import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { makeUser } from '../../core/session/testing';
import { tokenStore } from '../../core/session/tokenStore';
import { stubChatServer, type FakeServer } from '../../core/testing/fakeServer';
import { renderClient, testPages } from '../../core/testing/renderClient';
import type { ModuleAccess } from './access';
import { UsersRolesPage, type CompanyMember, type Invite } from './UsersRolesPage';

// Every case renders the whole signed-in client around the page and queries its
// tables by role: on a machine shared by many, more than 5 s.
vi.setConfig({ testTimeout: 15_000 });

const member = (id: string, fullName: string, role: string, scheduledRemovalAt: string | null = null): CompanyMember => ({
  id,
  fullName,
  email: `${id}@lumen.example`,
  role,
  createdAt: '2026-01-05T10:00:00.000Z',
  scheduledRemovalAt,
});

const TEAM = [
  member('sofia', 'Sofia Marquez', 'SUPER_ADMIN'),
  member('aaron', 'Aaron Cole', 'COMPANY_ADMIN'),
  member('priya', 'Priya Nair', 'USER'),
  member('diego', 'Diego Alvarez', 'SALES_REP'),
];
const INVITE: Invite = { id: 'i-1', email: 'new.hire@lumen.example', role: 'OJT_TRAINEE', expiresAt: '2026-01-12T10:00:00.000Z', expired: false };
const ACCESS: ModuleAccess = {
  roles: ['USER', 'SALES_REP'],
  modules: ['TEAM_CHAT', 'CRM', 'FLEET'],
  access: { USER: ['TEAM_CHAT'], SALES_REP: ['TEAM_CHAT', 'CRM'] },
};

const failure = (error: string, status = 400) => Response.json({ error }, { status });

let server: FakeServer;

interface PageOptions {
  readonly team?: CompanyMember[];
  readonly invites?: Invite[];
  readonly access?: ModuleAccess;
  /** Answers that replace the defaults above. */
  readonly answers?: Record<string, Response>;
}

async function openPage(options: PageOptions = {}) {
  tokenStore.set('tok');
  server.on('GET /auth/me', Response.json(makeUser({ id: 'aaron', role: 'COMPANY_ADMIN', companyName: 'Lumen Works' })));
  server.on('GET /api/company/members', Response.json({ data: options.team ?? TEAM }));
  server.on('GET /api/company/invites', Response.json({ data: options.invites ?? [] }));
  server.on('GET /api/company/module-access', Response.json({ data: options.access ?? ACCESS }));
  for (const [route, answer] of Object.entries(options.answers ?? {})) server.on(route, answer);
  renderClient({ path: '/users-roles', pages: { ...testPages, admin: <UsersRolesPage /> } });
  await screen.findByRole('heading', { name: 'Users & Roles', level: 1 });
  return userEvent.setup();
}

const card = (title: string) => screen.getByRole('region', { name: title });
const row = (name: string) => screen.getByRole('rowheader', { name: new RegExp(name) }).closest('tr')!;
const pageError = () => screen.getAllByRole('alert').map((alert) => alert.textContent);

beforeEach(() => {
  server = stubChatServer();
});
afterEach(() => {
  vi.unstubAllGlobals();
  localStorage.clear();
});

describe('Users & Roles: members', () => {
  it('shows the company, every member, no controls on the super admin and none that could change oneself', async () => {
    await openPage();
    expect(screen.getByText('Lumen Works').tagName).toBe('STRONG');
    expect(screen.getByText(/Company-wide — a role here applies across every module your company has\./)).toBeInTheDocument();
    const team = within(card('Team'));
    expect(team.getAllByRole('columnheader').map((header) => header.textContent)).toEqual(['Name', 'Email', 'Role', 'Joined', 'Actions']);

    const sofia = within(row('Sofia Marquez'));
    expect(sofia.getByRole('img', { name: 'Super admin' })).toBeInTheDocument();
    expect(sofia.getByText('Super Admin')).toBeInTheDocument();
    expect(sofia.queryByRole('combobox')).toBeNull();
    expect(sofia.queryByRole('button')).toBeNull();

    const me = within(row('Aaron Cole'));
    expect(me.getByText('(you)')).toBeInTheDocument();
    expect(me.getByRole('combobox')).toBeDisabled();
    expect(me.queryByRole('button')).toBeNull();

    const role = within(row('Diego Alvarez')).getByRole('combobox', { name: 'Role of Diego Alvarez' });
    expect(role).toHaveValue('SALES_REP');
    expect(within(role).getAllByRole('option').map((option) => option.textContent)).toEqual([
      'User',
      'Company Admin',
      'Hr Manager',
      'Finance Manager',
      'Project Manager',
      'Sales Rep',
      'Account Manager',
      'Purchase Manager',
      'Inventory Manager',
      'Pos Manager',
      'On the Job Training',
    ]);
  });

  it.each([
    ['its own text', failure('Only company admins can do that.', 403), 'Only company admins can do that.'],
    ['no text', failure(''), 'Failed to load team.'],
  ])('shows a load failure with %s, and empty lists', async (_, answer, text) => {
    await openPage({ answers: { 'GET /api/company/invites': answer } });
    expect(pageError()).toContain(text);
    expect(within(card('Team')).queryAllByRole('rowheader')).toHaveLength(0);
    expect(screen.queryByRole('region', { name: 'Pending invites' })).toBeNull();
  });

  it('changes a role with the server’s copy, and shows the server’s refusal without changing the row', async () => {
    const user = await openPage();
    let answer: (response: Response) => void = () => undefined;
    server.on('PATCH /api/company/members/priya/role', () => new Promise<Response>((resolve) => (answer = resolve)));
    await user.selectOptions(within(row('Priya Nair')).getByRole('combobox'), 'PROJECT_MANAGER');
    expect(server.requestsTo('PATCH /api/company/members/priya/role')[0]!.body).toEqual({ role: 'PROJECT_MANAGER' });
    // One member at a time: every selector waits for the answer.
    expect(within(row('Diego Alvarez')).getByRole('combobox')).toBeDisabled();
    answer(Response.json({ data: member('priya', 'Priya Nair', 'PROJECT_MANAGER') }));
    await waitFor(() => expect(within(row('Priya Nair')).getByRole('combobox')).toBeEnabled());
    expect(within(row('Priya Nair')).getByRole('combobox')).toHaveValue('PROJECT_MANAGER');

    server.on('PATCH /api/company/members/diego/role', failure('')); // no text of its own
    await user.selectOptions(within(row('Diego Alvarez')).getByRole('combobox'), 'USER');
    await waitFor(() => expect(within(row('Diego Alvarez')).getByRole('combobox')).toBeEnabled());
    expect(pageError()).toContain('Failed to update role.');
    expect(within(row('Diego Alvarez')).getByRole('combobox')).toHaveValue('SALES_REP');
  });
});

describe('Users & Roles: removal', () => {
  it('removes at once: the strip asks, the row leaves', async () => {
    server.on('POST /api/company/members/diego/remove', Response.json({ data: { removed: true } }));
    const user = await openPage();
    await user.click(screen.getByRole('button', { name: 'Remove Diego Alvarez from company' }));
    const strip = screen.getByRole('group', { name: 'Remove Diego Alvarez from your company?' });
    expect(strip).toHaveTextContent('Their past records (orders, activity, etc.) stay intact');
    expect(within(strip).getByRole('radio', { name: 'Remove immediately' })).toHaveFocus();
    await user.click(within(strip).getByRole('button', { name: 'Remove Now' }));
    await waitFor(() => expect(screen.queryByRole('rowheader', { name: /Diego Alvarez/ })).toBeNull());
    expect(server.requestsTo('POST /api/company/members/diego/remove')[0]!.body).toEqual({});
    expect(screen.queryByRole('group')).toBeNull();
  });

  it('schedules only with a date, sends that day at midnight UTC, then cancels back to the remove button', async () => {
    server.on(
      'POST /api/company/members/priya/remove',
      Response.json({ data: { removed: false, member: member('priya', 'Priya Nair', 'USER', '2027-03-14T00:00:00.000Z') } }),
    );
    server.on('POST /api/company/members/priya/cancel-removal', Response.json({ data: member('priya', 'Priya Nair', 'USER') }));
    const user = await openPage();
    await user.click(screen.getByRole('button', { name: 'Remove Priya Nair from company' }));
    const strip = within(screen.getByRole('group', { name: /Remove Priya Nair/ }));
    await user.click(strip.getByRole('radio', { name: 'Schedule for' }));
    expect(strip.getByRole('button', { name: 'Schedule Removal' })).toBeDisabled();
    const picker = strip.getByLabelText('Removal date');
    expect(picker.getAttribute('min')).toBe(new Date(Date.now() + 86_400_000).toISOString().slice(0, 10));
    await user.type(picker, '2027-03-14');
    await user.click(strip.getByRole('button', { name: 'Schedule Removal' }));

    await waitFor(() => expect(within(row('Priya Nair')).getByText(/Mar 14, 2027/)).toBeInTheDocument());
    expect(server.requestsTo('POST /api/company/members/priya/remove')[0]!.body).toEqual({ scheduledFor: '2027-03-14T00:00:00.000Z' });
    expect(within(row('Priya Nair')).queryByRole('button', { name: /Remove Priya/ })).toBeNull();

    await user.click(within(row('Priya Nair')).getByRole('button', { name: 'Cancel the removal of Priya Nair' }));
    expect(await within(row('Priya Nair')).findByRole('button', { name: 'Remove Priya Nair from company' })).toBeInTheDocument();
  });

  it('keeps the strip open with the server’s text when a removal is refused, and Escape closes it', async () => {
    server.on('POST /api/company/members/priya/remove', failure('You can’t remove yourself.', 403));
    const user = await openPage();
    await user.click(screen.getByRole('button', { name: 'Remove Priya Nair from company' }));
    await user.click(screen.getByRole('button', { name: 'Remove Now' }));
    const strip = screen.getByRole('group', { name: /Remove Priya Nair/ });
    expect(await within(strip).findByRole('alert')).toHaveTextContent('You can’t remove yourself.');
    expect(row('Priya Nair')).toBeInTheDocument();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('group')).toBeNull();
  });

  it('reports a refused cancellation on the page', async () => {
    server.on('POST /api/company/members/priya/cancel-removal', failure(''));
    const user = await openPage({ team: [member('priya', 'Priya Nair', 'USER', '2027-03-14T00:00:00.000Z')] });
    await user.click(screen.getByRole('button', { name: 'Cancel the removal of Priya Nair' }));
    await waitFor(() => expect(pageError()).toContain('Failed to cancel the scheduled removal.'));
    expect(within(row('Priya Nair')).getByText(/Mar 14, 2027/)).toBeInTheDocument();
  });
});

describe('Users & Roles: invitations', () => {
  it('ignores a blank address, puts a new invite first and keeps the chosen role', async () => {
    server.on('POST /api/company/invites', Response.json({ data: { ...INVITE, id: 'i-2', email: 'lee@lumen.example', role: 'OJT_TRAINEE' } }, { status: 201 }));
    const user = await openPage({ invites: [{ ...INVITE, email: 'old@lumen.example', role: 'USER', expired: true }] });
    const invite = within(card('Invite someone'));
    await user.selectOptions(invite.getByRole('combobox', { name: 'Role for the invite' }), 'OJT_TRAINEE');
    expect(invite.getByText(/By default trainees can only open Projects/)).toBeInTheDocument();

    await user.type(invite.getByRole('textbox', { name: 'Email address' }), '   ');
    await user.click(invite.getByRole('button', { name: 'Send Invite' }));
    expect(server.requestsTo('POST /api/company/invites')).toHaveLength(0);

    await user.clear(invite.getByRole('textbox', { name: 'Email address' }));
    await user.type(invite.getByRole('textbox', { name: 'Email address' }), '  lee@lumen.example ');
    await user.click(invite.getByRole('button', { name: 'Send Invite' }));
    expect(await invite.findByText('Invite sent.')).toBeInTheDocument();
    expect(server.requestsTo('POST /api/company/invites')[0]!.body).toEqual({ email: 'lee@lumen.example', role: 'OJT_TRAINEE' });
    expect(invite.getByRole('textbox', { name: 'Email address' })).toHaveValue('');
    expect(invite.getByRole('combobox', { name: 'Role for the invite' })).toHaveValue('OJT_TRAINEE');
    const lines = within(card('Pending invites')).getAllByRole('listitem');
    expect(lines.map((line) => line.textContent)).toEqual([
      expect.stringMatching(/^lee@lumen\.example\s*On the Job Training · Expires /),
      'old@lumen.exampleUser · Expired',
    ]);
  });

  it('shows the server’s refusal under the form', async () => {
    server.on('POST /api/company/invites', failure('That person is already in your company.', 409));
    const user = await openPage();
    const invite = within(card('Invite someone'));
    await user.type(invite.getByRole('textbox', { name: 'Email address' }), 'priya@lumen.example');
    await user.click(invite.getByRole('button', { name: 'Send Invite' }));
    expect(await invite.findByRole('alert')).toHaveTextContent('That person is already in your company.');
    expect(screen.queryByRole('region', { name: 'Pending invites' })).toBeNull();
  });

  it('revokes only after the question', async () => {
    server.on('DELETE /api/company/invites/i-1', Response.json({ data: { id: 'i-1' } }));
    const user = await openPage({ invites: [INVITE] });
    const revoke = () => user.click(screen.getByRole('button', { name: 'Revoke the invite for new.hire@lumen.example' }));
    await revoke();
    const question = await screen.findByRole('alertdialog', { name: 'Revoke this invite?' });
    expect(question).toHaveTextContent('The link will stop working.');
    await user.click(within(question).getByRole('button', { name: 'Cancel' }));
    expect(server.requestsTo('DELETE /api/company/invites/i-1')).toHaveLength(0);

    await revoke();
    await user.click(within(await screen.findByRole('alertdialog')).getByRole('button', { name: 'Revoke' }));
    await waitFor(() => expect(screen.queryByRole('region', { name: 'Pending invites' })).toBeNull());
  });
});

describe('Users & Roles: module access', () => {
  const matrix = () => within(card('Module access'));
  const footer = () => matrix().getByRole('button', { name: 'Save access' }).parentElement!;

  it('groups the modules, counts pending changes and saves only those', async () => {
    const user = await openPage();
    expect(matrix().getAllByRole('columnheader').map((header) => header.textContent)).toEqual(['Module', 'User', 'Sales Rep']);
    expect(matrix().getAllByRole('rowheader').map((header) => header.textContent)).toEqual(['Communication', 'Chat', 'Sales & CRM', 'CRM', 'Other', 'Fleet']);
    expect(matrix().getByRole('button', { name: 'Save access' })).toBeDisabled();

    await user.click(matrix().getByRole('checkbox', { name: 'User can use CRM' }));
    await user.click(matrix().getByRole('checkbox', { name: 'User can use CRM' }));
    expect(footer()).not.toHaveTextContent(/unsaved|saved/);

    await user.click(matrix().getByRole('checkbox', { name: 'User can use Chat' }));
    expect(footer()).toHaveTextContent('1 unsaved change');
    expect(footer()).not.toHaveTextContent('changes');
    // Sales Rep has some of the modules: its column box is mixed and grants all.
    const salesColumn = matrix().getByRole('checkbox', { name: 'All modules for Sales Rep' }) as HTMLInputElement;
    expect(salesColumn.indeterminate).toBe(true);
    await user.click(salesColumn);
    expect(salesColumn).toBeChecked();
    expect(footer()).toHaveTextContent('2 unsaved changes');

    const after: ModuleAccess = { ...ACCESS, access: { USER: [], SALES_REP: ['TEAM_CHAT', 'CRM', 'FLEET'] } };
    server.on('PUT /api/company/module-access', Response.json({ data: after }));
    await user.click(matrix().getByRole('button', { name: 'Save access' }));
    expect(await matrix().findByText('Access saved.')).toBeInTheDocument();
    expect(server.requestsTo('PUT /api/company/module-access')[0]!.body).toEqual({
      access: [
        { role: 'USER', module: 'TEAM_CHAT', allowed: false },
        { role: 'SALES_REP', module: 'FLEET', allowed: true },
      ],
    });
    expect(matrix().getByRole('button', { name: 'Discard' })).toBeDisabled();
  });

  it('keeps the working copy when a save fails, and Discard puts the saved state back', async () => {
    server.on('PUT /api/company/module-access', failure(''));
    const user = await openPage();
    const chat = matrix().getByRole('checkbox', { name: 'Sales Rep can use Chat' });
    await user.click(chat);
    await user.click(matrix().getByRole('button', { name: 'Save access' }));
    expect(await matrix().findByRole('alert')).toHaveTextContent('Failed to save module access.');
    expect(chat).not.toBeChecked();
    expect(footer()).toHaveTextContent('1 unsaved change');

    await user.click(matrix().getByRole('button', { name: 'Discard' }));
    expect(chat).toBeChecked();
    expect(matrix().queryByRole('alert')).toBeNull();
  });

  it('says so when the company has no modules', async () => {
    await openPage({ access: { ...ACCESS, modules: [], access: {} } });
    expect(await matrix().findByText('Your company has no modules yet.')).toBeInTheDocument();
    expect(matrix().queryByRole('table')).toBeNull();
  });

  it('shows its load failure in the card', async () => {
    await openPage({ answers: { 'GET /api/company/module-access': failure('Module access is unavailable.', 500) } });
    expect(await matrix().findByRole('alert')).toHaveTextContent('Module access is unavailable.');
  });
});

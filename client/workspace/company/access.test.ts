import {
  columnState,
  earliestRemovalDate,
  groupModules,
  moduleLabel,
  pendingChanges,
  removalMoment,
  roleLabel,
  withCell,
  withColumnToggled,
  type ModuleAccess,
} from './access';

const record: ModuleAccess = {
  roles: ['USER', 'SALES_REP'],
  modules: ['TEAM_CHAT', 'CRM', 'PROJECTS'],
  access: { USER: ['TEAM_CHAT'], SALES_REP: ['TEAM_CHAT', 'CRM'] },
};

describe('labels', () => {
  it.each([
    ['USER', 'User'],
    ['HR_MANAGER', 'Hr Manager'],
    ['POS_MANAGER', 'Pos Manager'],
    ['OJT_TRAINEE', 'On the Job Training'],
    ['SUPER_ADMIN', 'Super Admin'],
    ['FIELD__ENGINEER', 'Field Engineer'],
  ])('role %s reads %s', (key, label) => expect(roleLabel(key)).toBe(label));

  it.each([
    ['TEAM_CHAT', 'Chat'],
    ['AI_ASSISTANT', 'AI Assistant'],
    ['POS', 'Point of Sale'],
    ['HR', 'HR'],
    ['SALES', 'Sales'],
    ['FLEET_TRACKING', 'Fleet Tracking'],
  ])('module %s reads %s', (key, label) => expect(moduleLabel(key)).toBe(label));
});

describe('module groups', () => {
  it.each([
    [
      'modules outside the groups go under Other in the company order; empty groups vanish',
      ['FLEET', 'PROJECTS', 'TEAM_CHAT', 'ZOO', 'SALES', 'CRM'],
      [
        ['Communication', ['TEAM_CHAT']],
        ['Sales & CRM', ['CRM', 'SALES']],
        ['Operations', ['PROJECTS']],
        ['Other', ['FLEET', 'ZOO']],
      ],
    ],
    ['no modules, no groups', [], []],
  ])('%s', (_, modules, groups) => {
    expect(groupModules(modules).map((group) => [group.name, group.modules])).toEqual(groups);
  });
});

describe('pending changes', () => {
  it('are the cells that differ from the saved state, role by role in module order', () => {
    let working = withCell(record, record.access, 'SALES_REP', 'PROJECTS', true);
    working = withCell(record, working, 'USER', 'TEAM_CHAT', false);
    working = withCell(record, working, 'USER', 'CRM', true);
    expect(pendingChanges(record, record.access, working)).toEqual([
      { role: 'USER', module: 'TEAM_CHAT', allowed: false },
      { role: 'USER', module: 'CRM', allowed: true },
      { role: 'SALES_REP', module: 'PROJECTS', allowed: true },
    ]);
  });

  it('vanish when a cell is ticked and unticked again', () => {
    const there = withCell(record, record.access, 'USER', 'CRM', true);
    expect(pendingChanges(record, record.access, withCell(record, there, 'USER', 'CRM', false))).toEqual([]);
  });
});

describe('column checkbox', () => {
  it.each([
    ['none', [], 'none', ['TEAM_CHAT', 'CRM', 'PROJECTS']],
    ['some', ['CRM'], 'some', ['TEAM_CHAT', 'CRM', 'PROJECTS']],
    ['all', ['TEAM_CHAT', 'CRM', 'PROJECTS'], 'all', []],
  ])('from %s: reads its state and toggles to the right set', (_, modules, state, after) => {
    const table = { ...record.access, USER: modules };
    expect(columnState(record, table, 'USER')).toBe(state);
    expect(withColumnToggled(record, table, 'USER').USER).toEqual(after);
  });
});

describe('removal dates', () => {
  it.each([
    ['midday', '2026-03-13T12:00:00Z', '2026-03-14'],
    ['just before midnight UTC', '2026-03-13T23:59:59Z', '2026-03-14'],
    ['at midnight UTC', '2026-03-14T00:00:00Z', '2026-03-15'],
    ['across a month end', '2026-02-28T10:00:00Z', '2026-03-01'],
  ])('earliest at %s is the UTC date a day later', (_, now, day) => {
    expect(earliestRemovalDate(Date.parse(now))).toBe(day);
  });

  it('a picked day is sent as its start in UTC', () => {
    expect(removalMoment('2027-03-14')).toBe('2027-03-14T00:00:00.000Z');
  });
});

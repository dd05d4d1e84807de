import { randomUUID } from 'node:crypto';
import type { AppContext } from '../context.js';
import { demoPdf, demoPng } from './assets.js';

/** The demo company created on first start; the README lists these accounts. */
export const DEMO_ACCOUNTS = {
  superAdmin: 'sofia@lumen.example',
  companyAdmin: 'aaron@lumen.example',
  users: ['priya@lumen.example', 'marcus@lumen.example', 'hana@lumen.example', 'diego@lumen.example', 'emma@lumen.example'],
  otherCompanyAdmin: 'dana@birch.example',
} as const;

const COMPANY_MODULES = ['TEAM_CHAT', 'AI_ASSISTANT', 'HR', 'TIME_TRACKER', 'TIMESHEETS', 'CRM', 'SALES', 'PROJECTS', 'INVENTORY', 'SCRUM'];
/** Every role that has chat also has the project boards, which the client always lists beside it. */
const ROLE_MODULES: Record<string, string[]> = {
  USER: ['TEAM_CHAT', 'SCRUM', 'PROJECTS', 'TIME_TRACKER'],
  HR_MANAGER: ['TEAM_CHAT', 'SCRUM', 'PROJECTS', 'HR', 'TIMESHEETS', 'TIME_TRACKER'],
  FINANCE_MANAGER: ['TEAM_CHAT', 'SCRUM', 'PROJECTS', 'TIMESHEETS'],
  PROJECT_MANAGER: ['TEAM_CHAT', 'SCRUM', 'PROJECTS', 'TIMESHEETS', 'TIME_TRACKER'],
  SALES_REP: ['TEAM_CHAT', 'SCRUM', 'CRM', 'SALES'],
  ACCOUNT_MANAGER: ['TEAM_CHAT', 'SCRUM', 'CRM', 'SALES'],
  PURCHASE_MANAGER: ['TEAM_CHAT', 'SCRUM', 'INVENTORY'],
  INVENTORY_MANAGER: ['TEAM_CHAT', 'SCRUM', 'INVENTORY'],
  POS_MANAGER: ['TEAM_CHAT', 'SCRUM', 'SALES'],
  OJT_TRAINEE: ['PROJECTS'],
};

const DAY = 24 * 60 * 60 * 1000;

export function seedDemoData(ctx: AppContext): void {
  const { db } = ctx;
  const now = ctx.clock.now();
  const iso = (ms: number) => new Date(ms).toISOString();
  const at = (daysAgo: number, hour: number, minute: number) => {
    const day = new Date(now - daysAgo * DAY);
    day.setUTCHours(hour, minute, 0, 0);
    return Math.min(day.getTime(), now - 60_000 * (10 - Math.min(daysAgo, 9)));
  };

  db.transaction(() => {
    const insertCompany = db.prepare('INSERT INTO companies (id, name, modules, created_at) VALUES (?, ?, ?, ?)');
    const lumen = randomUUID();
    const birch = randomUUID();
    insertCompany.run(lumen, 'Lumen Works', JSON.stringify(COMPANY_MODULES), iso(now - 400 * DAY));
    insertCompany.run(birch, 'Birch Analytics', JSON.stringify(['TEAM_CHAT', 'CRM', 'SCRUM']), iso(now - 200 * DAY));
    const access = db.prepare('INSERT INTO module_access (company_id, role, module) VALUES (?, ?, ?)');
    for (const [role, modules] of Object.entries(ROLE_MODULES)) {
      for (const module of modules) access.run(lumen, role, module);
      for (const module of ['TEAM_CHAT', 'SCRUM']) if (modules.includes(module)) access.run(birch, role, module);
    }

    const insertUser = db.prepare(
      `INSERT INTO users (id, company_id, email, full_name, role, monitoring_enabled, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?)`,
    );
    const people = {
      sofia: ['Sofia Marquez', 'SUPER_ADMIN', 380],
      aaron: ['Aaron Cole', 'COMPANY_ADMIN', 360],
      priya: ['Priya Nair', 'USER', 250],
      marcus: ['Marcus Lee', 'PROJECT_MANAGER', 240],
      hana: ['Hana Sato', 'USER', 120],
      diego: ['Diego Alvarez', 'SALES_REP', 90],
      emma: ['Emma Novak', 'HR_MANAGER', 30],
    } as const;
    const u = {} as Record<keyof typeof people, string>;
    for (const [key, [fullName, role, joinedDaysAgo]] of Object.entries(people)) {
      const userId = randomUUID();
      u[key as keyof typeof people] = userId;
      insertUser.run(userId, lumen, `${key}@lumen.example`, fullName, role, key === 'hana' ? 1 : 0, iso(now - joinedDaysAgo * DAY));
    }
    insertUser.run(randomUUID(), birch, DEMO_ACCOUNTS.otherCompanyAdmin, 'Dana Whitfield', 'COMPANY_ADMIN', 0, iso(now - 100 * DAY));
    db.prepare(
      'INSERT INTO invites (id, company_id, email, role, expires_at, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)',
    ).run(randomUUID(), lumen, 'new.hire@lumen.example', 'USER', iso(now + 5 * DAY), u.aaron, iso(now - 2 * DAY));

    // Conversations.
    const insertChannel = db.prepare(
      `INSERT INTO channels (id, company_id, type, name, direct_key, archived_at, created_by, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    const insertMember = db.prepare(
      'INSERT INTO channel_members (channel_id, user_id, is_admin, joined_at) VALUES (?, ?, ?, ?)',
    );
    const group = (name: string, creator: string, admins: string[], members: string[], archivedDaysAgo?: number) => {
      const channelId = randomUUID();
      insertChannel.run(channelId, lumen, 'GROUP', name, null, archivedDaysAgo ? iso(now - archivedDaysAgo * DAY) : null, creator, iso(now - 60 * DAY));
      for (const member of new Set([...admins, ...members])) insertMember.run(channelId, member, admins.includes(member) ? 1 : 0, iso(now - 60 * DAY));
      return channelId;
    };
    const direct = (a: string, b: string) => {
      const channelId = randomUUID();
      insertChannel.run(channelId, lumen, 'DIRECT', null, [a, b].sort().join(':'), null, a, iso(now - 30 * DAY));
      insertMember.run(channelId, a, 0, iso(now - 30 * DAY));
      insertMember.run(channelId, b, 0, iso(now - 30 * DAY));
      return channelId;
    };
    const general = group('General', u.sofia, [u.sofia, u.aaron], Object.values(u));
    const product = group('Product Team', u.marcus, [u.marcus], [u.priya, u.hana, u.aaron]);
    const sales = group('Sales Pipeline', u.diego, [u.diego], [u.aaron, u.sofia, u.emma]);
    const launch = group('Launch 2025', u.priya, [u.priya], [u.marcus, u.diego], 6);
    const priyaMarcus = direct(u.priya, u.marcus);
    const priyaHana = direct(u.priya, u.hana);
    const aaronSofia = direct(u.aaron, u.sofia);
    direct(u.marcus, u.hana);

    // Stored demo files.
    const blob = (owner: string, bytes: Buffer, mimeType: string, extension: string) => {
      const blobId = randomUUID();
      db.prepare(
        'INSERT INTO blobs (id, company_id, owner_id, storage_name, size_bytes, mime_type, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)',
      ).run(blobId, lumen, owner, ctx.files.writeBytes(bytes, extension), bytes.length, mimeType, iso(now - 3 * DAY));
      return blobId;
    };
    const mockup = blob(u.hana, demoPng(), 'image/png', 'png');
    const roadmap = blob(
      u.aaron,
      demoPdf([
        { title: 'Q3 Roadmap', lines: ['1. Mobile app beta', '2. Library search', '3. Monitoring pilot'] },
        { title: 'Milestones', lines: ['July: beta to 50 users', 'August: feedback round', 'September: launch'] },
      ]),
      'application/pdf',
      'pdf',
    );
    const notes = blob(u.priya, Buffer.from('# Interview notes\n\n- Users want faster search.\n', 'utf8'), 'text/markdown', 'md');

    // A few days of history, written in time order so message order and time agree.
    type Line = [channel: string, author: string, time: number, body: string | null, attachment?: [string, string]];
    const lines: Line[] = [
      [general, u.sofia, at(4, 8, 30), 'Good morning everyone! Welcome to the new chat.'],
      [general, u.aaron, at(4, 8, 42), 'Morning! Team lunch on Friday at 12:30 — I’ll book the usual place.'],
      [general, u.emma, at(4, 9, 5), 'Reminder: time sheets are due by Thursday evening.'],
      [product, u.marcus, at(4, 10, 0), 'Sprint 7 planning notes are on the board: https://projects.example/projects/mob'],
      [product, u.priya, at(3, 9, 15), 'I pushed the onboarding copy changes.'],
      [product, u.hana, at(3, 9, 40), 'Here’s the new mock-up for the sign-in screen', ['mockup', 'sign-in-mockup.png']],
      [product, u.marcus, at(3, 9, 52), 'Looks great. Can we try a darker accent?'],
      [general, u.aaron, at(3, 14, 20), 'Roadmap for next quarter attached.', ['roadmap', 'Q3 Roadmap.pdf']],
      [sales, u.diego, at(3, 15, 0), 'Closed the Harbor deal 🎉'],
      [sales, u.sofia, at(3, 15, 12), 'Fantastic work, Diego!'],
      [launch, u.priya, at(8, 11, 0), 'Launch retro is done — archiving this group.'],
      [priyaMarcus, u.marcus, at(2, 10, 5), 'Do you have a minute to review the backlog?'],
      [priyaMarcus, u.priya, at(2, 10, 9), 'Sure, after stand-up.'],
      [aaronSofia, u.sofia, at(2, 16, 30), 'Can you send me the headcount plan?'],
      [aaronSofia, u.aaron, at(2, 16, 45), 'Will do by tomorrow.'],
      [priyaHana, u.hana, at(1, 13, 0), 'Lunch?'],
      [priyaHana, u.priya, at(1, 13, 2), 'Yes! 10 minutes.'],
      [product, u.hana, at(1, 17, 10), 'Darker accent version coming tomorrow.'],
      [general, u.marcus, at(0, 8, 15), 'Stand-up moved to 9:45 today.'],
      [product, u.marcus, at(0, 8, 20), 'Priya, can you pick up the settings screen task?'],
      [priyaMarcus, u.marcus, at(0, 8, 25), 'Also: the demo is at 3 pm.'],
    ];
    lines.sort((a, b) => a[2] - b[2]);
    const blobs: Record<string, string> = { mockup, roadmap };
    const insertMessage = db.prepare('INSERT INTO messages (id, channel_id, author_id, body, created_at) VALUES (?, ?, ?, ?, ?)');
    const insertAttachment = db.prepare(
      `INSERT INTO attachments (id, blob_id, company_id, file_name, origin, message_id, channel_id, shared_by, created_at)
       VALUES (?, ?, ?, ?, 'chat', ?, ?, ?, ?)`,
    );
    for (const [channel, author, time, body, attachment] of lines) {
      const messageId = randomUUID();
      insertMessage.run(messageId, channel, author, body, iso(time));
      if (attachment) insertAttachment.run(randomUUID(), blobs[attachment[0]], lumen, attachment[1], messageId, channel, author, iso(time + 1));
    }
    db.prepare(
      `INSERT INTO attachments (id, blob_id, company_id, file_name, origin, shared_by, created_at) VALUES (?, ?, ?, ?, 'library', ?, ?)`,
    ).run(randomUUID(), notes, lumen, 'interview-notes.md', u.priya, iso(at(1, 9, 0)));
    // Everything older than today has been read; today's messages are unread for everyone but their author.
    db.prepare(
      `UPDATE channel_members SET last_read_seq = COALESCE((SELECT MAX(m.seq) FROM messages m
       WHERE m.channel_id = channel_members.channel_id AND m.created_at < ?), 0)`,
    ).run(iso(at(0, 0, 0)));

    // Project boards and the simulated Projects catalogue.
    const engineering = randomUUID();
    const marketing = randomUUID();
    db.prepare('INSERT INTO spaces (id, company_id, name) VALUES (?, ?, ?), (?, ?, ?)').run(
      engineering, lumen, 'Engineering', marketing, lumen, 'Marketing',
    );
    const board = randomUUID();
    db.prepare('INSERT INTO boards (id, company_id, name, created_by, created_at) VALUES (?, ?, ?, ?, ?)').run(
      board, lumen, 'Mobile App', u.marcus, iso(now - 40 * DAY),
    );
    const insertProject = db.prepare(
      'INSERT INTO projects (id, company_id, space_id, key, name, board_id, next_ticket) VALUES (?, ?, ?, ?, ?, ?, ?)',
    );
    insertProject.run(randomUUID(), lumen, engineering, 'MOB', 'Mobile App', board, 13);
    insertProject.run(randomUUID(), lumen, marketing, 'WEB', 'Website Relaunch', null, 1);
    insertProject.run(randomUUID(), lumen, engineering, 'OPS', 'Ops Automation', null, 1);
    const day = (offset: number) => iso(now + offset * DAY).slice(0, 10);
    const insertSprint = db.prepare(
      'INSERT INTO sprints (id, board_id, name, status, start_date, end_date, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)',
    );
    const sprint6 = randomUUID();
    const sprint7 = randomUUID();
    const sprint8 = randomUUID();
    insertSprint.run(sprint6, board, 'Sprint 6', 'COMPLETED', day(-21), day(-8), iso(now - 30 * DAY));
    insertSprint.run(sprint7, board, 'Sprint 7', 'ACTIVE', day(-7), day(7), iso(now - 10 * DAY));
    insertSprint.run(sprint8, board, 'Sprint 8', 'PLANNED', day(8), day(21), iso(now - 5 * DAY));
    const insertItem = db.prepare(
      `INSERT INTO items (id, board_id, sprint_id, title, description, status, priority, due_date, story_points, sort_order,
       assignee_id, ticket, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    const tasks: [string | null, string, string, string | null, number | null, string | null, number | null][] = [
      [sprint6, 'Set up crash reporting', 'DONE', 'HIGH', 3, u.marcus, null],
      [sprint7, 'Sign-in screen redesign', 'IN_PROGRESS', 'HIGH', 5, u.hana, 2],
      [sprint7, 'Settings screen', 'TODO', 'MEDIUM', 3, u.priya, 4],
      [sprint7, 'Push notification opt-in', 'TODO', 'LOW', 2, null, null],
      [sprint7, 'Offline message queue', 'DONE', 'URGENT', 8, u.marcus, -1],
      [sprint7, 'Accessibility pass', 'IN_PROGRESS', null, null, u.priya, 0],
      [sprint8, 'Dark mode polish', 'TODO', 'MEDIUM', 3, u.hana, null],
      [sprint8, 'Library search on mobile', 'TODO', 'HIGH', 5, null, null],
      [null, 'Tablet layout', 'BACKLOG', 'LOW', null, null, null],
      [null, 'Localise date formats', 'BACKLOG', null, 2, u.emma, null],
      [null, 'In-app feedback form', 'BACKLOG', 'MEDIUM', 3, null, null],
    ];
    const order = new Map<string, number>();
    tasks.forEach(([sprintId, title, status, priority, points, assignee, dueInDays], index) => {
      const column = `${sprintId}:${status}`;
      const sortOrder = order.get(column) ?? 0;
      order.set(column, sortOrder + 1);
      insertItem.run(
        randomUUID(), board, sprintId, title, null, status, priority,
        dueInDays === null ? null : `${day(dueInDays)}T00:00:00.000Z`, points, sortOrder, assignee,
        `MOB-${index + 1}`, iso(now - (40 - index) * DAY),
      );
    });
  })();
}

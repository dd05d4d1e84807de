import type { Placement } from './placement';

export interface TourStep {
  /** The anchor, in practice `[data-tour="…"]`. */
  readonly selector: string;
  readonly title: string;
  readonly content: string;
  readonly placement?: Placement;
}

export const APP_TOUR_ID = 'team-chat';

const anchor = (name: string) => `[data-tour="${name}"]`;

export const APP_TOUR_STEPS: readonly TourStep[] = [
  {
    selector: anchor('nav-chat'),
    placement: 'right',
    title: 'Chat',
    content: 'Message your teammates directly or in a group channel — with file attachments.',
  },
  {
    selector: anchor('nav-library'),
    placement: 'right',
    title: 'Library',
    content: 'Every image and file from your chats in one place — share any of them into another conversation.',
  },
  {
    selector: anchor('nav-scrum'),
    placement: 'right',
    title: 'Scrum Board',
    content: 'Run sprints — track backlog items, story points, and progress across your team.',
  },
];

export const CHAT_PAGE_TOUR = {
  id: 'chat-page',
  steps: [
    {
      selector: anchor('chat-new'),
      placement: 'bottom',
      title: 'Start a conversation',
      content: 'Message one teammate directly, or start a group channel with several people.',
    },
    {
      selector: anchor('chat-composer'),
      placement: 'top',
      title: 'Send messages and files',
      content:
        "Attach PDFs, Word and PowerPoint files, spreadsheets, CSV, JSON, text or Markdown files, or images — or drag files straight into the chat to send them. They're compressed automatically before upload.",
    },
  ],
} as const satisfies { id: string; steps: readonly TourStep[] };

export const SCRUM_PAGE_TOUR = {
  id: 'scrum-page-v2',
  steps: [
    {
      selector: anchor('scrum-sprint-bar'),
      placement: 'bottom',
      title: 'Sprints and backlog',
      content:
        'Pick a sprint to see its tasks and progress, or the Backlog for work that isn’t scheduled yet. Start and complete sprints here.',
    },
    {
      selector: anchor('scrum-view-toggle'),
      placement: 'bottom',
      title: 'Board or list',
      content: 'See tasks as columns you can drag between, or as a list where you tick tasks off.',
    },
    {
      selector: anchor('scrum-new-task'),
      placement: 'left',
      title: 'Add tasks fast',
      content:
        'Type a name and press Enter; keep typing to add the next. Click any task to set its assignee, priority, due date, points and details.',
    },
  ],
} as const satisfies { id: string; steps: readonly TourStep[] };

export const SETTINGS_PAGE_TOUR = {
  id: 'team-chat-settings',
  steps: [
    {
      selector: anchor('settings-appearance'),
      placement: 'top',
      title: 'Pick a theme',
      content: 'Your selection is saved and remembered next time you sign in.',
    },
  ],
} as const satisfies { id: string; steps: readonly TourStep[] };

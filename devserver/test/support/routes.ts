/** Every route that needs a bearer token, with the ids to put into its path. */
export interface RouteIds {
  channel?: string;
  member?: string;
  message?: string;
  attachment?: string;
  board?: string;
  sprint?: string;
  item?: string;
  invite?: string;
}

const PLACEHOLDER = '00000000-0000-4000-8000-000000000000';

export function guardedRoutes(given: RouteIds): [method: string, path: string][] {
  const ids: Required<RouteIds> = {
    channel: PLACEHOLDER,
    member: PLACEHOLDER,
    message: PLACEHOLDER,
    attachment: PLACEHOLDER,
    board: PLACEHOLDER,
    sprint: PLACEHOLDER,
    item: PLACEHOLDER,
    invite: PLACEHOLDER,
    ...given,
  };
  return [
    ['GET', '/auth/me'],
    ['POST', '/auth/refresh'],
    ['POST', '/auth/logout'],
    ['PUT', '/auth/me/chat-sound'],
    ['POST', '/auth/me/tours/team-chat/complete'],
    ['POST', '/auth/me/avatar'],
    ['DELETE', '/auth/me/avatar'],
    ['POST', '/api/analytics/heartbeat'],
    ['POST', '/api/analytics/log'],
    ['GET', '/api/chat/users'],
    ['GET', '/api/chat/channels'],
    ['GET', '/api/chat/channels?archived=true'],
    ['POST', '/api/chat/channels'],
    ['POST', `/api/chat/channels/${ids.channel}/read`],
    ['PATCH', `/api/chat/channels/${ids.channel}`],
    ['POST', `/api/chat/channels/${ids.channel}/members`],
    ['DELETE', `/api/chat/channels/${ids.channel}/members/${ids.member}`],
    ['PATCH', `/api/chat/channels/${ids.channel}/members/${ids.member}`],
    ['POST', `/api/chat/channels/${ids.channel}/avatar`],
    ['DELETE', `/api/chat/channels/${ids.channel}/avatar`],
    ['GET', `/api/chat/channels/${ids.channel}/messages`],
    ['POST', `/api/chat/channels/${ids.channel}/messages`],
    ['PATCH', `/api/chat/messages/${ids.message}`],
    ['DELETE', `/api/chat/messages/${ids.message}`],
    ['POST', '/api/chat/attachments/upload'],
    ['POST', `/api/chat/attachments/${ids.attachment}/share`],
    ['DELETE', `/api/chat/attachments/${ids.attachment}`],
    ['GET', `/api/chat/attachments/${ids.attachment}/download`],
    ['GET', `/api/chat/attachments/${ids.attachment}/preview`],
    ['POST', '/api/chat/library/upload'],
    ['GET', '/api/chat/library'],
    ['GET', '/api/chat/push/vapid-public-key'],
    ['POST', '/api/chat/push/subscribe'],
    ['DELETE', '/api/chat/push/subscribe?endpoint=x'],
    ['POST', '/api/chat/push/devices'],
    ['DELETE', '/api/chat/push/devices?token=x'],
    ['GET', '/api/monitor/policy'],
    ['PUT', `/api/monitor/policy/${ids.member}`],
    ['POST', '/api/monitor/consent'],
    ['POST', '/api/monitor/activity'],
    ['GET', '/api/scrum/boards'],
    ['POST', '/api/scrum/boards'],
    ['POST', `/api/scrum/boards/${ids.board}/connect`],
    ['POST', `/api/scrum/boards/${ids.board}/disconnect`],
    ['GET', '/api/scrum/project-options'],
    ['DELETE', `/api/scrum/boards/${ids.board}`],
    ['GET', `/api/scrum/boards/${ids.board}/sprints`],
    ['POST', `/api/scrum/boards/${ids.board}/sprints`],
    ['PATCH', `/api/scrum/sprints/${ids.sprint}`],
    ['GET', `/api/scrum/boards/${ids.board}/items?sprintId=backlog`],
    ['POST', `/api/scrum/boards/${ids.board}/items`],
    ['PATCH', `/api/scrum/items/${ids.item}`],
    ['DELETE', `/api/scrum/items/${ids.item}`],
    ['GET', '/api/company/module-access'],
    ['PUT', '/api/company/module-access'],
    ['GET', '/api/company/members'],
    ['PATCH', `/api/company/members/${ids.member}/role`],
    ['POST', `/api/company/members/${ids.member}/remove`],
    ['POST', `/api/company/members/${ids.member}/cancel-removal`],
    ['GET', '/api/company/invites'],
    ['POST', '/api/company/invites'],
    ['DELETE', `/api/company/invites/${ids.invite}`],
  ];
}

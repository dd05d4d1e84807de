/** Every route that takes a bearer token, with the ids to put into its path. */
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

/** Who may call a route: anyone (a token is used when given), any signed-in member, members with a module, or company admins. */
export type Rule = 'anyone' | 'signedIn' | 'chat' | 'scrum' | 'admin';

export function guardedRoutes(given: RouteIds): [method: string, path: string, rule: Rule][] {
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
    ['GET', '/auth/me', 'signedIn'],
    ['POST', '/auth/refresh', 'signedIn'],
    ['POST', '/auth/logout', 'signedIn'],
    ['PUT', '/auth/me/chat-sound', 'signedIn'],
    ['POST', '/auth/me/tours/team-chat/complete', 'signedIn'],
    ['POST', '/auth/me/avatar', 'signedIn'],
    ['DELETE', '/auth/me/avatar', 'signedIn'],
    ['POST', '/api/analytics/heartbeat', 'signedIn'],
    ['POST', '/api/analytics/log', 'anyone'],
    ['GET', '/api/chat/users', 'chat'],
    ['GET', '/api/chat/channels', 'chat'],
    ['GET', '/api/chat/channels?archived=true', 'chat'],
    ['POST', '/api/chat/channels', 'chat'],
    ['POST', `/api/chat/channels/${ids.channel}/read`, 'chat'],
    ['PATCH', `/api/chat/channels/${ids.channel}`, 'chat'],
    ['POST', `/api/chat/channels/${ids.channel}/members`, 'chat'],
    ['DELETE', `/api/chat/channels/${ids.channel}/members/${ids.member}`, 'chat'],
    ['PATCH', `/api/chat/channels/${ids.channel}/members/${ids.member}`, 'chat'],
    ['POST', `/api/chat/channels/${ids.channel}/avatar`, 'chat'],
    ['DELETE', `/api/chat/channels/${ids.channel}/avatar`, 'chat'],
    ['GET', `/api/chat/channels/${ids.channel}/messages`, 'chat'],
    ['POST', `/api/chat/channels/${ids.channel}/messages`, 'chat'],
    ['PATCH', `/api/chat/messages/${ids.message}`, 'chat'],
    ['DELETE', `/api/chat/messages/${ids.message}`, 'chat'],
    ['GET', '/api/chat/search?q=plan', 'chat'],
    ['GET', '/api/chat/capabilities', 'chat'],
    ['POST', '/api/chat/attachments/upload', 'chat'],
    ['POST', `/api/chat/attachments/${ids.attachment}/share`, 'chat'],
    ['DELETE', `/api/chat/attachments/${ids.attachment}`, 'chat'],
    ['GET', `/api/chat/attachments/${ids.attachment}/download`, 'chat'],
    ['GET', `/api/chat/attachments/${ids.attachment}/preview`, 'chat'],
    ['POST', '/api/chat/library/upload', 'chat'],
    ['GET', '/api/chat/library', 'chat'],
    ['GET', '/api/chat/push/vapid-public-key', 'chat'],
    ['POST', '/api/chat/push/subscribe', 'chat'],
    ['DELETE', '/api/chat/push/subscribe?endpoint=x', 'chat'],
    ['POST', '/api/chat/push/devices', 'chat'],
    ['DELETE', '/api/chat/push/devices?token=x', 'chat'],
    ['GET', '/api/monitor/policy', 'signedIn'],
    ['PUT', `/api/monitor/policy/${ids.member}`, 'admin'],
    ['POST', '/api/monitor/consent', 'signedIn'],
    ['POST', '/api/monitor/activity', 'signedIn'],
    ['GET', '/api/scrum/boards', 'scrum'],
    ['POST', '/api/scrum/boards', 'scrum'],
    ['POST', `/api/scrum/boards/${ids.board}/connect`, 'scrum'],
    ['POST', `/api/scrum/boards/${ids.board}/disconnect`, 'scrum'],
    ['GET', '/api/scrum/project-options', 'scrum'],
    ['DELETE', `/api/scrum/boards/${ids.board}`, 'scrum'],
    ['GET', `/api/scrum/boards/${ids.board}/sprints`, 'scrum'],
    ['POST', `/api/scrum/boards/${ids.board}/sprints`, 'scrum'],
    ['PATCH', `/api/scrum/sprints/${ids.sprint}`, 'scrum'],
    ['GET', `/api/scrum/boards/${ids.board}/items?sprintId=backlog`, 'scrum'],
    ['POST', `/api/scrum/boards/${ids.board}/items`, 'scrum'],
    ['PATCH', `/api/scrum/items/${ids.item}`, 'scrum'],
    ['DELETE', `/api/scrum/items/${ids.item}`, 'scrum'],
    ['GET', '/api/company/module-access', 'admin'],
    ['PUT', '/api/company/module-access', 'admin'],
    ['GET', '/api/company/members', 'admin'],
    ['PATCH', `/api/company/members/${ids.member}/role`, 'admin'],
    ['POST', `/api/company/members/${ids.member}/remove`, 'admin'],
    ['POST', `/api/company/members/${ids.member}/cancel-removal`, 'admin'],
    ['GET', '/api/company/invites', 'admin'],
    ['POST', '/api/company/invites', 'admin'],
    ['DELETE', `/api/company/invites/${ids.invite}`, 'admin'],
  ];
}

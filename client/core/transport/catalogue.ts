import type { SessionUser } from '../session/user';
import { api } from './apiRequest';
import { downloadFile, uploadFile, type Progress } from './apiTransfer';

// Every chat-server call the client makes, grouped the way the features use
// them. `/api/` answers wrap their result in `data`; the groups hand back that
// member. The record types are refined by the features that read them; until
// then a result is `unknown` to its caller.

interface Envelope<T> {
  readonly data: T;
}

/** The `data` member of a call's answer; a bad id fails the call rather than throwing. */
const data = async <T>(call: () => Promise<Envelope<T>>): Promise<T> => (await call()).data;

/** Query string (with `?`) from the non-empty fields of `fields`. */
export function queryString(fields: Record<string, string | number | boolean | null | undefined>): string {
  const query = new URLSearchParams();
  for (const [key, value] of Object.entries(fields)) {
    if (value === undefined || value === null || value === '') continue;
    query.set(key, String(value));
  }
  const text = query.toString();
  return text ? `?${text}` : '';
}

type Body = Record<string, unknown>;

/**
 * An id as one path segment. Ids come from the server and are plain tokens in
 * practice; an odd one (with `/` or `?`, or a dot segment) must not reach
 * another endpoint.
 */
function id(value: string): string {
  if (value === '' || value === '.' || value === '..') throw new TypeError(`"${value}" is not an id`);
  return encodeURIComponent(value);
}

export const users = {
  list: <T = unknown>() => data(() => api.get<Envelope<T>>('/api/chat/users')),
};

export const channels = {
  list: <T = unknown>(options: { archived?: boolean } = {}) =>
    data(() => api.get<Envelope<T>>(`/api/chat/channels${options.archived ? '?archived=true' : ''}`)),
  create: <T = unknown>(body: Body) => data(() => api.post<Envelope<T>>('/api/chat/channels', body)),
  markRead: <T = unknown>(channelId: string) => data(() => api.post<Envelope<T>>(`/api/chat/channels/${id(channelId)}/read`, {})),
  update: <T = unknown>(channelId: string, body: Body) => data(() => api.patch<Envelope<T>>(`/api/chat/channels/${id(channelId)}`, body)),
  addMembers: <T = unknown>(channelId: string, userIds: readonly string[]) =>
    data(() => api.post<Envelope<T>>(`/api/chat/channels/${id(channelId)}/members`, { userIds })),
  removeMember: <T = unknown>(channelId: string, userId: string) =>
    data(() => api.delete<Envelope<T>>(`/api/chat/channels/${id(channelId)}/members/${id(userId)}`)),
  setAdmin: <T = unknown>(channelId: string, userId: string, isAdmin: boolean) =>
    data(() => api.patch<Envelope<T>>(`/api/chat/channels/${id(channelId)}/members/${id(userId)}`, { isAdmin })),
  uploadAvatar: <T = unknown>(channelId: string, file: File, onProgress?: Progress) =>
    data(() => uploadFile<Envelope<T>>(`/api/chat/channels/${id(channelId)}/avatar`, file, onProgress)),
  removeAvatar: <T = unknown>(channelId: string) => data(() => api.delete<Envelope<T>>(`/api/chat/channels/${id(channelId)}/avatar`)),
};

export const messages = {
  list: <T = unknown>(channelId: string, before?: string) =>
    data(() =>
      api.get<Envelope<T>>(
        `/api/chat/channels/${id(channelId)}/messages${before !== undefined ? `?before=${encodeURIComponent(before)}` : ''}`,
      ),
    ),
  /** The page around a message (`around`) or after it (`after`), a server extension (`capabilities.get().messageAround`). */
  page: async <T = unknown>(channelId: string, cursor: { around: string } | { after: string }): Promise<{ messages: T; hasOlder: boolean; hasNewer: boolean }> => {
    const answer = await api.get<Envelope<T> & { hasOlder?: unknown; hasNewer?: unknown }>(`/api/chat/channels/${id(channelId)}/messages${queryString(cursor)}`);
    // An `after` page says nothing of older ones: there are (the message it started from).
    return { messages: answer.data, hasOlder: answer.hasOlder !== false, hasNewer: answer.hasNewer === true };
  },
  send: <T = unknown>(channelId: string, body: Body) => data(() => api.post<Envelope<T>>(`/api/chat/channels/${id(channelId)}/messages`, body)),
  edit: <T = unknown>(messageId: string, body: string) => data(() => api.patch<Envelope<T>>(`/api/chat/messages/${id(messageId)}`, { body })),
  remove: <T = unknown>(messageId: string) => data(() => api.delete<Envelope<T>>(`/api/chat/messages/${id(messageId)}`)),
};

/** Message search, a server extension (`capabilities.get().search`); a page of results with the cursor of the next. */
export const search = {
  messages: async <T = unknown>(q: string, cursor?: string): Promise<{ results: T; nextCursor: string | null }> => {
    const answer = await api.get<Envelope<T> & { nextCursor?: unknown }>(`/api/chat/search${queryString({ q, cursor })}`);
    return { results: answer.data, nextCursor: typeof answer.nextCursor === 'string' ? answer.nextCursor : null };
  },
};

/** The extensions the server offers; a server without any answers 404. */
export const capabilities = {
  get: <T = unknown>() => data(() => api.get<Envelope<T>>('/api/chat/capabilities')),
};

/** Members' presence, a server extension (`capabilities.get().presence`): the states of those who share a conversation, and the user's idle signal. */
export const presence = {
  states: <T = unknown>() => data(() => api.get<Envelope<T>>('/api/chat/presence')),
  setAway: (away: boolean) => api.put<void>('/api/chat/presence', { away }),
};

/** "Is typing", a server extension (`capabilities.get().typing`). */
export const typing = {
  signal: (channelId: string) => api.post<void>(`/api/chat/channels/${id(channelId)}/typing`, {}),
};

export const attachments = {
  upload: <T = unknown>(file: File, onProgress?: Progress) =>
    data(() => uploadFile<Envelope<T>>('/api/chat/attachments/upload', file, onProgress)),
  share: <T = unknown>(attachmentId: string, body: Body) =>
    data(() => api.post<Envelope<T>>(`/api/chat/attachments/${id(attachmentId)}/share`, body)),
  remove: <T = unknown>(attachmentId: string) => data(() => api.delete<Envelope<T>>(`/api/chat/attachments/${id(attachmentId)}`)),
  download: async (attachmentId: string, onProgress?: Progress) =>
    downloadFile(`/api/chat/attachments/${id(attachmentId)}/download`, onProgress),
  preview: async (attachmentId: string, onProgress?: Progress) => downloadFile(`/api/chat/attachments/${id(attachmentId)}/preview`, onProgress),
};

export type LibraryFilter = Record<string, string | number | boolean | null | undefined>;

export const library = {
  upload: <T = unknown>(file: File, onProgress?: Progress) => data(() => uploadFile<Envelope<T>>('/api/chat/library/upload', file, onProgress)),
  list: async <T = unknown>(filter: LibraryFilter = {}): Promise<{ items: T; hasMore: boolean }> => {
    const answer = await api.get<Envelope<T> & { meta?: { hasMore?: unknown } }>(`/api/chat/library${queryString(filter)}`);
    return { items: answer.data, hasMore: answer.meta?.hasMore === true };
  },
};

export const push = {
  vapidPublicKey: () => data(() => api.get<Envelope<{ publicKey: string }>>('/api/chat/push/vapid-public-key')),
  subscribe: <T = unknown>(body: Body) => data(() => api.post<Envelope<T>>('/api/chat/push/subscribe', body)),
  unsubscribe: <T = unknown>(endpoint: string) =>
    data(() => api.delete<Envelope<T>>(`/api/chat/push/subscribe?endpoint=${encodeURIComponent(endpoint)}`)),
  registerDevice: <T = unknown>(body: Body) => data(() => api.post<Envelope<T>>('/api/chat/push/devices', body)),
  unregisterDevice: <T = unknown>(deviceToken: string) =>
    data(() => api.delete<Envelope<T>>(`/api/chat/push/devices?token=${encodeURIComponent(deviceToken)}`)),
};

export const monitor = {
  getPolicy: <T = unknown>() => data(() => api.get<Envelope<T>>('/api/monitor/policy')),
  recordConsent: <T = unknown>(body: Body) => data(() => api.post<Envelope<T>>('/api/monitor/consent', body)),
  sendActivity: <T = unknown>(body: Body) => data(() => api.post<Envelope<T>>('/api/monitor/activity', body)),
};

export const boards = {
  list: <T = unknown>() => data(() => api.get<Envelope<T>>('/api/scrum/boards')),
  create: <T = unknown>(body: Body) => data(() => api.post<Envelope<T>>('/api/scrum/boards', body)),
  connect: <T = unknown>(boardId: string, body: Body) => data(() => api.post<Envelope<T>>(`/api/scrum/boards/${id(boardId)}/connect`, body)),
  disconnect: <T = unknown>(boardId: string) => data(() => api.post<Envelope<T>>(`/api/scrum/boards/${id(boardId)}/disconnect`, {})),
  projectOptions: <T = unknown>() => data(() => api.get<Envelope<T>>('/api/scrum/project-options')),
  remove: <T = unknown>(boardId: string) => data(() => api.delete<Envelope<T>>(`/api/scrum/boards/${id(boardId)}`)),
};

export const sprints = {
  list: <T = unknown>(boardId: string) => data(() => api.get<Envelope<T>>(`/api/scrum/boards/${id(boardId)}/sprints`)),
  create: <T = unknown>(boardId: string, body: Body) => data(() => api.post<Envelope<T>>(`/api/scrum/boards/${id(boardId)}/sprints`, body)),
  update: <T = unknown>(sprintId: string, body: Body) => data(() => api.patch<Envelope<T>>(`/api/scrum/sprints/${id(sprintId)}`, body)),
};

export const items = {
  list: <T = unknown>(boardId: string, sprintId?: string) =>
    data(() =>
      api.get<Envelope<T>>(
        `/api/scrum/boards/${id(boardId)}/items${sprintId !== undefined ? `?sprintId=${encodeURIComponent(sprintId)}` : ''}`,
      ),
    ),
  create: <T = unknown>(boardId: string, body: Body) => data(() => api.post<Envelope<T>>(`/api/scrum/boards/${id(boardId)}/items`, body)),
  update: <T = unknown>(itemId: string, body: Body) => data(() => api.patch<Envelope<T>>(`/api/scrum/items/${id(itemId)}`, body)),
  remove: <T = unknown>(itemId: string) => data(() => api.delete<Envelope<T>>(`/api/scrum/items/${id(itemId)}`)),
};

export const company = {
  moduleAccess: <T = unknown>() => data(() => api.get<Envelope<T>>('/api/company/module-access')),
  setModuleAccess: <T = unknown>(body: Body) => data(() => api.put<Envelope<T>>('/api/company/module-access', body)),
  members: <T = unknown>() => data(() => api.get<Envelope<T>>('/api/company/members')),
  setRole: <T = unknown>(userId: string, body: Body) => data(() => api.patch<Envelope<T>>(`/api/company/members/${id(userId)}/role`, body)),
  removeMember: <T = unknown>(userId: string, body: Body = {}) =>
    data(() => api.post<Envelope<T>>(`/api/company/members/${id(userId)}/remove`, body)),
  cancelRemoval: <T = unknown>(userId: string) =>
    data(() => api.post<Envelope<T>>(`/api/company/members/${id(userId)}/cancel-removal`, {})),
  invites: <T = unknown>() => data(() => api.get<Envelope<T>>('/api/company/invites')),
  invite: <T = unknown>(body: Body) => data(() => api.post<Envelope<T>>('/api/company/invites', body)),
  cancelInvite: <T = unknown>(inviteId: string) => data(() => api.delete<Envelope<T>>(`/api/company/invites/${id(inviteId)}`)),
};

/** Calls on the signed-in user's own record; these answer bare objects. */
export const profile = {
  me: () => api.get<SessionUser>('/auth/me'),
  setChatSound: (body: { sound: string; volume: number }) =>
    api.put<{ chatSound: string; chatSoundVolume: number }>('/auth/me/chat-sound', body),
  completeTour: async (tourId: string) => api.post<{ toursSeen: string[] }>(`/auth/me/tours/${id(tourId)}/complete`, {}),
  uploadAvatar: (file: File, onProgress?: Progress) => uploadFile<{ avatarUrl: string | null }>('/auth/me/avatar', file, onProgress),
  removeAvatar: () => api.delete<{ avatarUrl: string | null }>('/auth/me/avatar'),
};

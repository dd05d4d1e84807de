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

const data = async <T>(call: Promise<Envelope<T>>): Promise<T> => (await call).data;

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

export const users = {
  list: <T = unknown>() => data(api.get<Envelope<T>>('/api/chat/users')),
};

export const channels = {
  list: <T = unknown>(options: { archived?: boolean } = {}) =>
    data(api.get<Envelope<T>>(`/api/chat/channels${options.archived ? '?archived=true' : ''}`)),
  create: <T = unknown>(body: Body) => data(api.post<Envelope<T>>('/api/chat/channels', body)),
  markRead: <T = unknown>(channelId: string) => data(api.post<Envelope<T>>(`/api/chat/channels/${channelId}/read`, {})),
  update: <T = unknown>(channelId: string, body: Body) => data(api.patch<Envelope<T>>(`/api/chat/channels/${channelId}`, body)),
  addMembers: <T = unknown>(channelId: string, userIds: readonly string[]) =>
    data(api.post<Envelope<T>>(`/api/chat/channels/${channelId}/members`, { userIds })),
  removeMember: <T = unknown>(channelId: string, userId: string) =>
    data(api.delete<Envelope<T>>(`/api/chat/channels/${channelId}/members/${userId}`)),
  setAdmin: <T = unknown>(channelId: string, userId: string, isAdmin: boolean) =>
    data(api.patch<Envelope<T>>(`/api/chat/channels/${channelId}/members/${userId}`, { isAdmin })),
  uploadAvatar: <T = unknown>(channelId: string, file: File, onProgress?: Progress) =>
    data(uploadFile<Envelope<T>>(`/api/chat/channels/${channelId}/avatar`, file, onProgress)),
  removeAvatar: <T = unknown>(channelId: string) => data(api.delete<Envelope<T>>(`/api/chat/channels/${channelId}/avatar`)),
};

export const messages = {
  list: <T = unknown>(channelId: string, before?: string) =>
    data(
      api.get<Envelope<T>>(
        `/api/chat/channels/${channelId}/messages${before !== undefined ? `?before=${encodeURIComponent(before)}` : ''}`,
      ),
    ),
  send: <T = unknown>(channelId: string, body: Body) => data(api.post<Envelope<T>>(`/api/chat/channels/${channelId}/messages`, body)),
  edit: <T = unknown>(messageId: string, body: string) => data(api.patch<Envelope<T>>(`/api/chat/messages/${messageId}`, { body })),
  remove: <T = unknown>(messageId: string) => data(api.delete<Envelope<T>>(`/api/chat/messages/${messageId}`)),
};

export const attachments = {
  upload: <T = unknown>(file: File, onProgress?: Progress) =>
    data(uploadFile<Envelope<T>>('/api/chat/attachments/upload', file, onProgress)),
  share: <T = unknown>(attachmentId: string, body: Body) =>
    data(api.post<Envelope<T>>(`/api/chat/attachments/${attachmentId}/share`, body)),
  remove: <T = unknown>(attachmentId: string) => data(api.delete<Envelope<T>>(`/api/chat/attachments/${attachmentId}`)),
  download: (attachmentId: string, onProgress?: Progress) =>
    downloadFile(`/api/chat/attachments/${attachmentId}/download`, onProgress),
  preview: (attachmentId: string, onProgress?: Progress) => downloadFile(`/api/chat/attachments/${attachmentId}/preview`, onProgress),
};

export type LibraryFilter = Record<string, string | number | boolean | null | undefined>;

export const library = {
  upload: <T = unknown>(file: File, onProgress?: Progress) => data(uploadFile<Envelope<T>>('/api/chat/library/upload', file, onProgress)),
  list: async <T = unknown>(filter: LibraryFilter = {}): Promise<{ items: T; hasMore: boolean }> => {
    const answer = await api.get<Envelope<T> & { meta?: { hasMore?: unknown } }>(`/api/chat/library${queryString(filter)}`);
    return { items: answer.data, hasMore: answer.meta?.hasMore === true };
  },
};

export const push = {
  vapidPublicKey: () => data(api.get<Envelope<{ publicKey: string }>>('/api/chat/push/vapid-public-key')),
  subscribe: <T = unknown>(body: Body) => data(api.post<Envelope<T>>('/api/chat/push/subscribe', body)),
  unsubscribe: <T = unknown>(endpoint: string) =>
    data(api.delete<Envelope<T>>(`/api/chat/push/subscribe?endpoint=${encodeURIComponent(endpoint)}`)),
  registerDevice: <T = unknown>(body: Body) => data(api.post<Envelope<T>>('/api/chat/push/devices', body)),
  unregisterDevice: <T = unknown>(deviceToken: string) =>
    data(api.delete<Envelope<T>>(`/api/chat/push/devices?token=${encodeURIComponent(deviceToken)}`)),
};

export const monitor = {
  getPolicy: <T = unknown>() => data(api.get<Envelope<T>>('/api/monitor/policy')),
  recordConsent: <T = unknown>(body: Body) => data(api.post<Envelope<T>>('/api/monitor/consent', body)),
  sendActivity: <T = unknown>(body: Body) => data(api.post<Envelope<T>>('/api/monitor/activity', body)),
};

export const boards = {
  list: <T = unknown>() => data(api.get<Envelope<T>>('/api/scrum/boards')),
  create: <T = unknown>(body: Body) => data(api.post<Envelope<T>>('/api/scrum/boards', body)),
  connect: <T = unknown>(boardId: string, body: Body) => data(api.post<Envelope<T>>(`/api/scrum/boards/${boardId}/connect`, body)),
  disconnect: <T = unknown>(boardId: string) => data(api.post<Envelope<T>>(`/api/scrum/boards/${boardId}/disconnect`, {})),
  projectOptions: <T = unknown>() => data(api.get<Envelope<T>>('/api/scrum/project-options')),
  remove: <T = unknown>(boardId: string) => data(api.delete<Envelope<T>>(`/api/scrum/boards/${boardId}`)),
};

export const sprints = {
  list: <T = unknown>(boardId: string) => data(api.get<Envelope<T>>(`/api/scrum/boards/${boardId}/sprints`)),
  create: <T = unknown>(boardId: string, body: Body) => data(api.post<Envelope<T>>(`/api/scrum/boards/${boardId}/sprints`, body)),
  update: <T = unknown>(sprintId: string, body: Body) => data(api.patch<Envelope<T>>(`/api/scrum/sprints/${sprintId}`, body)),
};

export const items = {
  list: <T = unknown>(boardId: string, sprintId?: string) =>
    data(
      api.get<Envelope<T>>(
        `/api/scrum/boards/${boardId}/items${sprintId !== undefined ? `?sprintId=${encodeURIComponent(sprintId)}` : ''}`,
      ),
    ),
  create: <T = unknown>(boardId: string, body: Body) => data(api.post<Envelope<T>>(`/api/scrum/boards/${boardId}/items`, body)),
  update: <T = unknown>(itemId: string, body: Body) => data(api.patch<Envelope<T>>(`/api/scrum/items/${itemId}`, body)),
  remove: <T = unknown>(itemId: string) => data(api.delete<Envelope<T>>(`/api/scrum/items/${itemId}`)),
};

export const company = {
  moduleAccess: <T = unknown>() => data(api.get<Envelope<T>>('/api/company/module-access')),
  setModuleAccess: <T = unknown>(body: Body) => data(api.put<Envelope<T>>('/api/company/module-access', body)),
  members: <T = unknown>() => data(api.get<Envelope<T>>('/api/company/members')),
  setRole: <T = unknown>(userId: string, body: Body) => data(api.patch<Envelope<T>>(`/api/company/members/${userId}/role`, body)),
  removeMember: <T = unknown>(userId: string, body: Body = {}) =>
    data(api.post<Envelope<T>>(`/api/company/members/${userId}/remove`, body)),
  cancelRemoval: <T = unknown>(userId: string) =>
    data(api.post<Envelope<T>>(`/api/company/members/${userId}/cancel-removal`, {})),
  invites: <T = unknown>() => data(api.get<Envelope<T>>('/api/company/invites')),
  invite: <T = unknown>(body: Body) => data(api.post<Envelope<T>>('/api/company/invites', body)),
  cancelInvite: <T = unknown>(inviteId: string) => data(api.delete<Envelope<T>>(`/api/company/invites/${inviteId}`)),
};

/** Calls on the signed-in user's own record; these answer bare objects. */
export const profile = {
  me: () => api.get<SessionUser>('/auth/me'),
  setChatSound: (body: { sound: string; volume: number }) =>
    api.put<{ chatSound: string; chatSoundVolume: number }>('/auth/me/chat-sound', body),
  completeTour: (tourId: string) => api.post<{ toursSeen: string[] }>(`/auth/me/tours/${tourId}/complete`, {}),
  uploadAvatar: (file: File, onProgress?: Progress) => uploadFile<{ avatarUrl: string | null }>('/auth/me/avatar', file, onProgress),
  removeAvatar: () => api.delete<{ avatarUrl: string | null }>('/auth/me/avatar'),
};

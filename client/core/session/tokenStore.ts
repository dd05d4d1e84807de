export const TOKEN_KEY = 'zelvo_token';
export const SSO_PROBED_KEY = 'zelvo_sso_probed';

// Storage can be unavailable (blocked cookies, private modes); the client
// then behaves as signed out rather than failing.

export const tokenStore = {
  get(): string | null {
    try {
      return localStorage.getItem(TOKEN_KEY);
    } catch {
      return null;
    }
  },
  set(token: string): void {
    try {
      localStorage.setItem(TOKEN_KEY, token);
    } catch {
      // nothing to keep it in
    }
  },
  /** Forgets the token only; other stored values stay. */
  clear(): void {
    try {
      localStorage.removeItem(TOKEN_KEY);
    } catch {
      // nothing stored
    }
  },
};

// Full page loads go through this object so tests can watch them (the test
// DOM cannot navigate).

export const pageNavigation = {
  /** Loads `url`, adding a history entry. */
  assign(url: string): void {
    window.location.assign(url);
  },
  /** Loads `url` in place of the current history entry. */
  replace(url: string): void {
    window.location.replace(url);
  },
};

import { defineConfig } from 'vitest/config';

// The client in a browser tab (Debian's Chromium, headless) against the local
// chat server and its web application stand-in. One file at a time: each
// builds the documents for its own server ports.
export default defineConfig({
  test: {
    name: 'web-e2e',
    root: __dirname,
    include: ['web/**/*.test.ts'],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 120_000,
    pool: 'forks',
  },
});

import { defineConfig } from 'vitest/config';

// Each workspace keeps its own project settings; this file only lists them so
// `npx vitest run` at the root runs every unit suite.
export default defineConfig({
  test: {
    projects: ['client', 'devserver', 'documents'],
  },
});

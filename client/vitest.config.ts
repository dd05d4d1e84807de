import react from '@vitejs/plugin-react';
import { defineProject } from 'vitest/config';
import { buildSettings } from '../scripts/build-settings.mjs';

export default defineProject({
  plugins: [react()],
  define: { __ZELVO_SETTINGS__: JSON.stringify(buildSettings()) },
  test: {
    name: 'client',
    root: import.meta.dirname,
    environment: 'jsdom',
    globals: true,
    setupFiles: ['./core/testing/setup.ts'],
  },
});

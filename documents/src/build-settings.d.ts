// Origins and domain the client is built against, fixed at build time by the
// `define` in documents/vite.config.ts (and the test configs) from
// scripts/build-settings.mjs, the same source the host's content policy uses.
declare const __ZELVO_SETTINGS__: Readonly<ReturnType<typeof import('../../scripts/build-settings.mjs').buildSettings>>;

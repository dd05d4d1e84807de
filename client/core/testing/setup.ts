import '@testing-library/jest-dom/vitest';
import { configure } from '@testing-library/react';

// A page's first render in a test file also loads its modules; on a busy
// machine that alone can pass the library's one second for `findBy…`.
configure({ asyncUtilTimeout: 5_000 });

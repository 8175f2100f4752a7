// The checks for the page's JavaScript and the page's tests: the recommended set, with each file's
// own surroundings (the browser, the service worker, Node.js) declared.
import js from '@eslint/js';
import globals from 'globals';

export default [
  // The files are named from the repository's root.
  { basePath: '../..' },
  js.configs.recommended,
  {
    // A callback keeps the parameters it is given, and a failure that is answered whatever it was
    // needs no name.
    rules: { 'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none' }] },
  },
  {
    files: ['backends/web/page.js', 'backends/web/loader.js', 'backends/web/share_link.js', 'backends/web/day.js'],
    languageOptions: {
      ecmaVersion: 2020,
      sourceType: 'script',
      // page.js goes before the compiled game, in the same script: the game's module object and
      // the file system it defines are its neighbours, and so is the share link's reader before it.
      globals: {
        ...globals.browser,
        Module: 'writable',
        FS: 'readonly',
        HEAPU8: 'readonly',
        UfoShareLink: 'readonly',
      },
    },
  },
  {
    // The share link's reader is a global that the page's script reads.
    files: ['backends/web/share_link.js'],
    rules: { 'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none', varsIgnorePattern: '^UfoShareLink$' }], 'no-redeclare': 'off' },
  },
  {
    files: ['backends/web/sw.js'],
    languageOptions: { ecmaVersion: 2020, sourceType: 'script', globals: globals.serviceworker },
  },
  {
    // The tests run in Node.js and hand functions to the page, which run there.
    files: ['tests/web/**/*.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'module',
      globals: { ...globals.node, ...globals.browser, Module: 'readonly' },
    },
  },
];

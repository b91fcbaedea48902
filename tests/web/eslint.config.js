// ESLint for the page's script (run from the top of the tree: see tests/CMakeLists.txt). The
// page's modules are held to the syntax of 2017, which every browser that passes the page's
// support check reads; the support check itself, its message and its texts, to the oldest.
import js from '@eslint/js';
import globals from 'globals';

const oldest = 'read by every browser, however old: var and function only';

export default [
  js.configs.recommended,
  {
    rules: {
      eqeqeq: 'error',
      'no-shadow': 'error',
      'no-unused-vars': ['error', { args: 'after-used', caughtErrors: 'none' }],
    },
  },
  {
    files: ['platform/web/script/**/*.js', 'page/script/**/*.js'],
    languageOptions: {
      ecmaVersion: 2017,
      sourceType: 'module',
      // createPoplab: the programs, from emscripten's script before the page's own.
      globals: { ...globals.browser, createPoplab: 'readonly' },
    },
    rules: { 'no-var': 'error', 'prefer-const': 'error' },
  },
  {
    files: ['platform/web/script/support.js', 'platform/web/script/message.js', 'platform/web/script/texts.js'],
    languageOptions: { globals: { ...globals.browser, createPoplab: 'readonly', poplabPageScript: 'readonly' } },
    rules: {
      'no-var': 'off',
      'prefer-const': 'off',
      'no-restricted-syntax': ['error',
        { selector: 'VariableDeclaration[kind!="var"]', message: oldest },
        { selector: 'ArrowFunctionExpression', message: oldest },
        { selector: 'ClassDeclaration', message: oldest },
        { selector: 'TemplateLiteral', message: oldest },
        { selector: 'SpreadElement', message: oldest },
        { selector: 'ObjectPattern', message: oldest },
        { selector: 'ArrayPattern', message: oldest },
        { selector: 'ForOfStatement', message: oldest },
        { selector: 'Property[shorthand=true]', message: oldest },
        { selector: 'Property[method=true]', message: oldest },
        { selector: 'AssignmentPattern', message: oldest },
      ],
    },
  },
  {
    // The program's imports, as emscripten's library files take them.
    files: ['platform/web/library_poplab.js', 'page/library_journal.js'],
    languageOptions: {
      ecmaVersion: 5,
      sourceType: 'script',
      globals: { mergeInto: 'readonly', LibraryManager: 'readonly', Module: 'readonly', HEAPU8: 'readonly',
                 UTF8ToString: 'readonly', Asyncify: 'readonly', lengthBytesUTF8: 'readonly', stringToUTF8: 'readonly',
                 _malloc: 'readonly' },
    },
  },
  {
    files: ['tests/web/**/*.js', 'tests/web/**/*.mjs'],
    languageOptions: { ecmaVersion: 'latest', sourceType: 'module', globals: globals.node },
  },
];

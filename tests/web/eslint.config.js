// The lint of the page's JavaScript (src/platform/web/) and of the scripts
// that check it, run from the top of the source tree by lint.sh: ESLint's
// recommended rules, the browser's globals, and for the page's modules no
// name of the form snake* at all (they reach the game through game.js).
// The one script run inside snake.js (bridge.js, and test_clock.js of the
// test build) also sees the names of Emscripten's runtime it uses.
import js from '@eslint/js';
import globals from 'globals';

const kNoSnakeNames = [
  'error',
  {
    selector: 'Identifier[name=/^snake[A-Z_]/]',
    message: "A snake* name: the page's modules reach the game through game.js only.",
  },
  {
    selector: 'MemberExpression[object.name="window"][property.value=/^snake/]',
    message: "A snake* global: the page's modules reach the game through game.js only.",
  },
];

export default [
  {
    // Written by Emscripten's preprocessor ({{{ }}}), not plain JavaScript.
    ignores: ['src/platform/web/folder_sync.js'],
  },
  js.configs.recommended,
  {
    files: ['src/platform/web/*.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'module',
      globals: {...globals.browser},
    },
    rules: {'no-restricted-syntax': kNoSnakeNames},
  },
  {
    files: ['src/platform/web/game.js'],
    // The module's maker, which snake.js defines.
    languageOptions: {globals: {createSnake: 'readonly'}},
  },
  {
    files: ['src/platform/web/bridge.js', 'src/platform/web/test_clock.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        ...globals.browser,
        Module: 'readonly',
        FS: 'readonly',
        HEAPU8: 'readonly',
        stringToUTF8: 'readonly',
        addRunDependency: 'readonly',
        removeRunDependency: 'readonly',
      },
    },
    rules: {'no-restricted-syntax': 'off'},
  },
  {
    files: [
      'tests/web/*.mjs',
      'tests/web/*.js',
      'tests/web/lib/*.mjs',
      'src/platform/web/strip_comments.mjs',
    ],
    // Node scripts, with the functions they run in the page.
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'module',
      globals: {...globals.node, ...globals.browser},
    },
  },
];

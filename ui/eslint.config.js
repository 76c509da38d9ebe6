// ESLint for the UI: the recommended JavaScript and TypeScript rules and React's rules of hooks.
// Formatting is Prettier's alone (`npm run format`); `npm run lint` checks both.
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

const FEATURES = ['admin', 'catalog', 'orders', 'payments', 'production'];
const ENTRY = ['**/App', '**/AuthedApp', '**/main', '**/boot', '**/prerender'];
const CORE = ['**/core', '**/core/**'];
const COMPONENTS = ['**/components', '**/components/**'];
const FEATURES_ANY = ['**/features', '**/features/**'];
const FRAME = ['**/frame', '**/frame/**'];

/** An import's path, as a regular expression for a selector: `%` stands for `/`, which selectors cannot hold. */
const rx = (source) => source.replaceAll('%', '\\x2F');
const ENTRY_RX = '(^|%)(App|AuthedApp|main|boot|prerender)$';
const floorsRx = (floors) => `(^|%)(${floors.join('|')})(%|$)`;
const featureInternalsRx = (features) => `(^|%)(${features.join('|')})%(?!index$)`;

/**
 * One config block per floor (a rule set in several blocks does not add up): `no-restricted-imports`
 * for static imports and exports, `no-restricted-syntax` for `import()`, which that rule does not see.
 */
function fence(files, group, dynamic, message) {
  return {
    files,
    rules: {
      'no-restricted-imports': ['error', { patterns: [{ group, message }] }],
      'no-restricted-syntax': [
        'error',
        { selector: `ImportExpression[source.value=/${rx(dynamic.join('|'))}/]`, message },
      ],
    },
  };
}

function floorFences() {
  return [
    fence(
      ['src/shared/**'],
      [...CORE, ...COMPONENTS, ...FEATURES_ANY, ...FRAME, ...ENTRY],
      [floorsRx(['core', 'components', 'features', 'frame']), ENTRY_RX],
      'src/shared imports nothing above it.',
    ),
    fence(
      ['src/core/**'],
      [...COMPONENTS, ...FEATURES_ANY, ...FRAME, ...ENTRY],
      [floorsRx(['components', 'features', 'frame']), ENTRY_RX],
      'src/core imports only src/shared.',
    ),
    fence(
      ['src/components/**'],
      [...FEATURES_ANY, ...FRAME, ...ENTRY],
      [floorsRx(['features', 'frame']), ENTRY_RX],
      'src/components imports only src/shared and src/core.',
    ),
    ...FEATURES.map((feature) => {
      const others = FEATURES.filter((f) => f !== feature);
      return fence(
        [`src/features/${feature}/**`],
        // Another feature's internals: anything under its folder but its index.
        [...FRAME, ...ENTRY, ...others.flatMap((f) => [`**/${f}/*`, `**/${f}/**/*`, `!**/${f}/index`])],
        [floorsRx(['frame']), ENTRY_RX, featureInternalsRx(others)],
        'A feature imports src/shared, src/core, src/components, itself, and other features only through their index.ts; never the frame.',
      );
    }),
    fence(
      ['src/frame/**'],
      [...ENTRY, '**/features/*/*', '**/features/*/**/*', '!**/features/*/index'],
      [ENTRY_RX, featureInternalsRx(['features%[^%]+'])],
      "src/frame reaches a feature only through its index.ts, and never imports the app's entry files.",
    ),
  ];
}

export default defineConfig(
  { ignores: ['dist/', 'node_modules/'] },
  {
    files: ['**/*.{ts,tsx,js,mjs}'],
    extends: [js.configs.recommended, tseslint.configs.recommended],
    languageOptions: { ecmaVersion: 2022, globals: { ...globals.browser, ...globals.node } },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  // The floors of src, bottom to top: shared <- core <- components <- features/<x> <- frame, and
  // above them the entry files (App, AuthedApp, main, boot, prerender). A file imports only from its
  // own floor or those below; a feature reaches another feature only through that one's index.ts.
  ...floorFences(),
);

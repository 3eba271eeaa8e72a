'use strict';
// ESLint's recommended rules on our JavaScript and TypeScript, Node.js globals throughout; the
// layout is Prettier's (.prettierrc.json), so no rule here is about style.
const js = require('@eslint/js');
const globals = require('globals');
const tseslint = require('typescript-eslint');

module.exports = [
  {
    ignores: [
      'build/',
      'prebuilds/',
      'fuzz/corpus-work/',
      // The example chain's files: its maps point at their columns.
      'examples/greet.ts',
      'examples/greet.js',
      'examples/bundle.js',
      'examples/bundle.min.js',
    ],
  },
  js.configs.recommended,
  {
    // `const { dropped, ...rest } = value` is how a key is left out of a copy.
    rules: { 'no-unused-vars': ['error', { ignoreRestSiblings: true }] },
  },
  {
    files: ['**/*.js', '**/*.cjs'],
    languageOptions: { sourceType: 'commonjs', globals: globals.node },
  },
  {
    files: ['**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: globals.node },
  },
  ...tseslint.configs.recommended.map((config) => ({
    ...config,
    files: ['**/*.ts', '**/*.cts', '**/*.mts'],
  })),
  {
    files: ['**/*.ts', '**/*.cts', '**/*.mts'],
    languageOptions: { globals: globals.node },
  },
  {
    // `import name = require(...)` is how a CommonJS TypeScript file imports the package.
    files: ['**/*.cts'],
    rules: { '@typescript-eslint/no-require-imports': 'off' },
  },
];

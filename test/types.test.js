'use strict';
// index.d.ts: a TypeScript usage file type-checks against it, and it declares exactly the
// methods that the addon's class has.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const ts = require('typescript');
const { SourceMap } = require('..');

const root = path.resolve(__dirname, '..');

test('the usage files in test/types type-check with tsc --noEmit', () => {
  const tsc = path.join(root, 'node_modules', '.bin', 'tsc');
  // Run through this Node.js, so that the check does not depend on `node` being on PATH.
  const args = [tsc, '--noEmit', '-p', path.join('test', 'types', 'tsconfig.json')];
  const result = spawnSync(process.execPath, args, {
    cwd: root,
    encoding: 'utf8',
  });
  assert.equal(result.status, 0, result.stdout + result.stderr);
});

function declaredMembers() {
  const file = path.join(root, 'index.d.ts');
  const source = ts.createSourceFile(file, fs.readFileSync(file, 'utf8'), ts.ScriptTarget.Latest);
  const declaration = source.statements.find(
    (node) => ts.isClassDeclaration(node) && node.name.text === 'SourceMap',
  );
  const methods = declaration.members.filter(ts.isMethodDeclaration);
  const isStatic = (method) =>
    (method.modifiers ?? []).some((m) => m.kind === ts.SyntaxKind.StaticKeyword);
  const names = (list) => list.map((method) => method.name.text).sort();
  return {
    statics: names(methods.filter(isStatic)),
    instance: names(methods.filter((m) => !isStatic(m))),
  };
}

test('index.d.ts declares the static and instance methods that the class has', () => {
  const ownMethods = (target) =>
    Object.getOwnPropertyNames(target).filter(
      (name) => typeof target[name] === 'function' && name !== 'constructor',
    );
  assert.deepEqual(declaredMembers(), {
    statics: ownMethods(SourceMap).sort(),
    instance: ownMethods(SourceMap.prototype).sort(),
  });
});

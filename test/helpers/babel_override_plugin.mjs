// A Babel plugin whose generatorOverride generates the code itself without the input map, so
// that Babel composes the two maps with remapping: given the decoded map as Babel's generator
// makes it, or (decoded false) only the encoded one.
export const overridePlugin = (decoded) => () => ({
  generatorOverride(ast, opts, code, generate) {
    const { inputSourceMap, ...rest } = opts;
    const result = generate(ast, rest, code);
    return decoded
      ? { code: result.code, map: result.map, decodedMap: result.decodedMap }
      : { code: result.code, map: result.map };
  },
});

'use strict';

const USAGE = `Usage: zenvora-merge [options] MAP...
       zenvora-merge [options] --follow FILE

Composes source maps into one map that leads from the final generated file
straight back to the original sources.

  MAP...              the map files of a chain, last transformation first: the
                      map of the final file first, the map of the first step
                      (the one that names the original sources) last. They are
                      composed by mergeMaps: positions pass through every map in
                      turn, and every map's sources stay in the result.
  --follow FILE       start from a generated file, read its sourceMappingURL
                      comment, then follow the comment of every source of every
                      map reached, a whole tree of maps (many files bundled,
                      each compiled with its own map). The tree is composed as
                      @jridgewell/remapping composes it: each position is traced
                      into the map of the source it names, and only the original
                      sources remain, written relative to the output file (or
                      the working directory). The tree found is printed on
                      standard error. Only files relative to the file that names
                      them and data: URLs are followed.
  -o, --output FILE   write to FILE instead of standard output
  --url               write a base64 data: URL instead of the JSON document
  --exclude-content   MAP...: write the document with an empty sourcesContent
                      array; --follow: write it without sourcesContent
  -q, --quiet         do not print the tree found by --follow
  --version           print the version of zenvora-merge
  -h, --help          print this help

Exit status: 0 on success, 1 on failure, 2 on wrong usage.
`;

module.exports = { USAGE };

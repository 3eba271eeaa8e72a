'use strict';

const USAGE = `Usage: zenvora-merge [options] MAP...
       zenvora-merge [options] --follow FILE

Composes a chain of source maps into one map that leads from the final
generated file straight back to the original sources.

  MAP...              the map files of the chain, last transformation first:
                      the map of the final file first, the map of the first
                      step (the one that names the original sources) last
  --follow FILE       start from a generated file, read its sourceMappingURL
                      comment and follow the chain back while a map has exactly
                      one source that carries a comment of its own; the chain
                      found is printed on standard error. Only files relative to
                      the file that names them and data: URLs are followed.
  -o, --output FILE   write to FILE instead of standard output
  --url               write a base64 data: URL instead of the JSON document
  --exclude-content   write the document with an empty sourcesContent array
  -q, --quiet         do not print the chain found by --follow
  --version           print the version of zenvora-merge
  -h, --help          print this help

Exit status: 0 on success, 1 on failure, 2 on wrong usage.
`;

module.exports = { USAGE };

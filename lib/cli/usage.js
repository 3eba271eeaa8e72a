'use strict';

const USAGE = `Usage: zenvora-merge [options] MAP...
       zenvora-merge [options] --follow FILE

Composes source maps into one map that leads from the final generated file
straight back to the original sources.

  MAP...              the map files of a chain, last transformation first: the
                      map of the final file first, the map of the first step
                      (the one that names the original sources) last; "-" reads
                      one of them from standard input. They are composed by
                      mergeMaps: positions pass through every map in turn, and
                      every map's sources stay in the result. A warning tells
                      when the maps do not fit together (a map's file is not
                      among the sources of the map before it, or most positions
                      lose their original).
  --follow FILE       start from a generated file ("-": standard input), read
                      its sourceMappingURL comment, then follow the comment of
                      every source of every map reached, a whole tree of maps
                      (many files bundled, each compiled with its own map). The
                      tree is composed as @jridgewell/remapping composes it:
                      each position is traced into the map of the source it
                      names, and only the original sources remain, written
                      relative to the output file (or the working directory).
                      Each file is read once. Only files under the root and
                      data: URLs are followed; a source that is refused, missing
                      or unreadable stays an original source, with a warning.
                      The tree found is printed on standard error, one map a
                      line.
  --root DIR          the folder whose files --follow and --sources-content may
                      read (default: the working directory)
  -o, --output FILE   write to FILE instead of standard output ("-": standard
                      output); with --write, the map file
  --url               write a base64 data: URL instead of the JSON document
  --write             --follow: write the map next to the generated file, as
                      FILE.map (or -o), and point FILE's comment at it
  --inline            --follow: put the map into FILE's comment as a data: URL
                      (with --follow -, write the code to standard output)
  --sources-content   fill each original source's missing content from its
                      file, under the root only
  --exclude-content   MAP...: write the document with an empty sourcesContent
                      array; --follow: write it without sourcesContent
  -q, --quiet         print only a summary of the tree found by --follow
  --version           print the version of zenvora-merge
  -h, --help          print this help

Exit status: 0 on success (warnings included), 1 on failure, 2 on wrong usage.
`;

module.exports = { USAGE };

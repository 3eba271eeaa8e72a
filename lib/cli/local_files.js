'use strict';
// The files that the tool may read while it looks for maps and source contents: only those under
// one root folder, found through their real paths so that a symbolic link cannot lead out of it.
const fs = require('node:fs');
const path = require('node:path');
const { CliError } = require('./errors');
const { describeFsError, displayPath, printable } = require('./read_file');
const { isRelativeReference } = require('./source_mapping_url');

// A source that names a URL (webpack://, https:) rather than a local file is an original.
const URL_SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;

/** How warnings about a map's source name it: the map, then the source as the map writes it. */
function sourceSubject(mapLabel, written) {
  return `${mapLabel}: source "${printable(written)}"`;
}

/** True when `file` is `folder` or lies below it, compared as written. */
function isWithin(folder, file) {
  const relative = path.relative(folder, file);
  if (relative === '') return true;
  return relative !== '..' && !relative.startsWith(`..${path.sep}`) && !path.isAbsolute(relative);
}

/** The file's status, or undefined when nothing is there; throws for names stat rejects. */
function statOf(file) {
  return fs.statSync(file, { throwIfNoEntry: false });
}

class LocalFiles {
  /** The files under `rootDir` (a folder that must exist); refusals and misses go to `warnings`. */
  constructor(rootDir, warnings) {
    this.dir = path.resolve(rootDir);
    try {
      this.realDir = fs.realpathSync(this.dir);
      if (!fs.statSync(this.realDir).isDirectory())
        throw Object.assign(new Error(), { code: 'ENOTDIR' });
    } catch (error) {
      throw new CliError(
        `the root ${displayPath(this.dir)} is not a folder: ${describeFsError(error)}`,
      );
    }
    this.warnings = warnings;
    // Each path looked at -> its real path or null: a source that many maps name is looked at once.
    this.located = new Map();
  }

  /** True when `file`, as written, lies under the root. */
  holds(file) {
    return isWithin(this.dir, file) || isWithin(this.realDir, file);
  }

  /** The refusal of a file outside the root, as a warning on behalf of `subject`. */
  refuse(file, subject) {
    this.warnings.warn(
      `${subject}: not read, ${displayPath(file)} lies outside the root ${displayPath(this.dir)} ` +
        '(--root sets it)',
      `refused ${file}`,
    );
  }

  /**
   * The real path of `file` when it is a file under the root, or null. Every other outcome is
   * told once per file on behalf of `subject` (who named it): a file outside the root is refused,
   * a missing one says where it was looked for, and so does a name that stat rejects (too long,
   * a NUL, a loop of links). `writtenAs`, the name as the map wrote it, lets a miss tell when a
   * file of that name lies relative to the working directory instead.
   */
  locate(file, subject, writtenAs) {
    let real = this.located.get(file);
    if (real === undefined) {
      real = this.lookAt(file, subject, writtenAs);
      this.located.set(file, real);
    }
    return real;
  }

  lookAt(file, subject, writtenAs) {
    if (!this.holds(file)) {
      this.refuse(file, subject);
      return null;
    }
    let status;
    try {
      status = statOf(file);
    } catch (error) {
      const reason = describeFsError(error);
      this.warnings.warn(
        `${subject}: cannot look at ${displayPath(file)}: ${reason}`,
        `stat ${file}`,
      );
      return null;
    }
    if (status === undefined) {
      const hint = this.elsewhere(file, writtenAs);
      this.warnings.warn(
        `${subject}: not found, looked for ${displayPath(file)}${hint}`,
        `missing ${file}`,
      );
      return null;
    }
    if (!status.isFile()) return null;
    const real = fs.realpathSync(file);
    if (!isWithin(this.realDir, real)) {
      this.refuse(real, subject);
      return null;
    }
    return real;
  }

  /** A hint for a missing file whose name does lead to a file from the working directory. */
  elsewhere(file, writtenAs) {
    if (writtenAs === undefined || path.isAbsolute(writtenAs)) return '';
    const candidate = path.resolve(writtenAs);
    if (candidate === file || !this.holds(candidate)) return '';
    try {
      if (!statOf(candidate)?.isFile()) return '';
    } catch {
      return '';
    }
    return ` (${displayPath(candidate)} exists: the map's sources may be relative to another folder)`;
  }

  /**
   * The real path of the file that a map's source names (`written` as the map writes it, `file`
   * where it resolves) when it may be read, else null: a URL is no file, and an absolute path
   * (a file: URL too) is refused with a warning.
   */
  source(written, file, subject) {
    if (isRelativeReference(written)) return this.locate(file, subject, written);
    if (URL_SCHEME.test(written) && !/^file:/i.test(written)) return null;
    this.warnings.warn(
      `${subject}: not read, absolute paths are not followed`,
      `refused ${written}`,
    );
    return null;
  }

  /** The text of a file that `locate` gave, or null after a warning when it cannot be read. */
  read(real, subject) {
    try {
      return fs.readFileSync(real, 'utf8');
    } catch (error) {
      const reason = describeFsError(error);
      this.warnings.warn(`${subject}: cannot read ${displayPath(real)}: ${reason}`, `read ${real}`);
      return null;
    }
  }
}

module.exports = { LocalFiles, sourceSubject };

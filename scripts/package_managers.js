'use strict';
// The command that installs the source build's tools on this system. The packages are listed
// under their Debian names (system_packages.txt); the system comes from /etc/os-release, or is
// macOS, where Homebrew has them.

// Each system's package manager, its install command and the names of the Debian packages
// there. `null`: the system brings the tool another way (macOS: the Command Line Tools).
const MANAGERS = {
  apt: { command: 'sudo apt-get update && sudo apt-get install -y', names: {} },
  dnf: {
    command: 'sudo dnf install -y',
    names: { 'g++': 'gcc-c++', 'libtbb-dev': 'tbb-devel' },
  },
  apk: {
    command: 'sudo apk add',
    names: { 'libtbb-dev': 'onetbb-dev' },
  },
  pacman: {
    command: 'sudo pacman -S --needed',
    names: { 'g++': 'gcc', 'libtbb-dev': 'onetbb' },
  },
  zypper: {
    command: 'sudo zypper install -y',
    names: { 'g++': 'gcc-c++', 'libtbb-dev': 'tbb-devel' },
  },
  brew: {
    command: 'brew install',
    names: { 'g++': null, make: null, 'libtbb-dev': 'tbb' },
  },
};

// os-release IDs (ID, then each of ID_LIKE) and their package manager.
const SYSTEMS = [
  [['debian', 'ubuntu'], 'apt'],
  [['fedora', 'rhel', 'centos', 'rocky', 'almalinux'], 'dnf'],
  [['alpine'], 'apk'],
  [['arch', 'archlinux', 'manjaro'], 'pacman'],
  [['opensuse', 'opensuse-leap', 'opensuse-tumbleweed', 'suse', 'sles'], 'zypper'],
];

/** The fields of an os-release file, unquoted. */
function parseOsRelease(text) {
  const fields = {};
  for (const line of text.split('\n')) {
    const match = /^([A-Z0-9_]+)=(.*)$/.exec(line.trim());
    if (!match) continue;
    let value = match[2];
    if (/^(["']).*\1$/.test(value)) value = value.slice(1, -1).replace(/\\(.)/g, '$1');
    fields[match[1]] = value;
  }
  return fields;
}

/** The package manager of a system: 'brew' on macOS, else by os-release; null if unknown. */
function packageManager(platform, osReleaseText) {
  if (platform === 'darwin') return 'brew';
  if (osReleaseText === null) return null;
  const fields = parseOsRelease(osReleaseText);
  const ids = [fields.ID, ...(fields.ID_LIKE ?? '').split(/\s+/)]
    .filter(Boolean)
    .map((id) => id.toLowerCase());
  for (const id of ids) {
    const system = SYSTEMS.find(([names]) => names.includes(id));
    if (system) return system[1];
  }
  return null;
}

/**
 * How to install the Debian packages `names` on this system: one command line, with a second
 * for the compiler on macOS; for an unknown system, what to install by its Debian names.
 */
function installInstructions(names, platform, osReleaseText) {
  const manager = packageManager(platform, osReleaseText);
  if (manager === null) {
    return `your system's package manager (their Debian names: ${names.join(' ')})`;
  }
  const { command, names: local } = MANAGERS[manager];
  const packages = names
    .map((name) => (name in local ? local[name] : name))
    .filter((name) => name !== null);
  const lines = packages.length > 0 ? [`${command} ${packages.join(' ')}`] : [];
  if (manager === 'brew' && names.some((name) => local[name] === null))
    lines.push('xcode-select --install');
  return lines.join('\n  ');
}

module.exports = { MANAGERS, parseOsRelease, packageManager, installInstructions };

#!/usr/bin/env bash
# Installs the packed package the way its users do, and checks what they get:
# 1. In a minimal Debian root made with debootstrap (no compiler, no cmake, neither libtbb nor
#    libsimdjson), with this machine's node and npm copied in, a user who is not root installs the
#    tarball offline into a fresh project. The prebuilt binary must load with nothing built; a
#    CommonJS program, an ES module program and zenvora-merge compose the example chain, and each
#    document must equal REFERENCE byte for byte, and the example composed through the remapping
#    entry must equal REMAP_REFERENCE; ldd of the installed binary must find every
#    library in the package's own folder except glibc, libstdc++ and libgcc.
# 2. On this machine, the same tarball installed, then `npx zenvora-sourcemap build` builds the addon alone
#    (no tests, no benchmarks) without calling apt-get, and gives the same document.
# The root is kept in build/debian-root between runs; a clean clone makes it from nothing.
# ZV_CONSUMER_NODE=<node executable> puts another Node.js in the root (npm stays this machine's),
# and ZV_CONSUMER_ROOT_ONLY=1 leaves out the source build of part 2. ZV_CONSUMER_ARCH=arm64 makes
# the root an arm64 Debian (debootstrap --foreign, its second stage run under qemu-user-static;
# give an arm64 node in ZV_CONSUMER_NODE), kept in build/debian-root-arm64. ZV_CONSUMER_WASM_ONLY=1
# installs the tarball with its native prebuilts taken out: the WebAssembly build must load and
# give the same documents.
# The package's runtime dependencies (emnapi's runtime) go into the user's npm cache first, as
# the registry would give them; the install itself stays offline.
# Usage: scripts/ci_consumer_install.sh TARBALL REFERENCE REMAP_REFERENCE
set -euo pipefail
cd "$(dirname "$0")/.."

tarball=$(realpath "$1")
reference=$(realpath "$2")
remap_reference=$(realpath "$3")
arch=${ZV_CONSUMER_ARCH:-$(dpkg --print-architecture)}
case "$arch" in
  amd64) triplet=x86_64-linux-gnu prebuilds=linux-x64 default_root=build/debian-root ;;
  arm64) triplet=aarch64-linux-gnu prebuilds=linux-arm64 default_root=build/debian-root-arm64 ;;
  *) echo "no consumer install for architecture $arch" >&2; exit 1 ;;
esac
root="$PWD/${ZV_DEBIAN_ROOT:-$default_root}"
user=zenvora
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")

# The mirrors that this machine's apt uses for its own release, from deb822 .sources files and
# one-line .list files, in that order.
debian_mirrors() {
  local sources=(/etc/apt/sources.list.d/*.sources) lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
  local file
  for file in "${sources[@]}"; do
    [ -f "$file" ] || continue
    awk -v suite="$codename" 'BEGIN { RS = ""; FS = "\n" } {
        uri = ""; found = 0; deb = 0
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:/ && $i ~ /[[:space:]]deb([[:space:]]|$)/) deb = 1
          if ($i ~ /^URIs:/) { split($i, u, /[[:space:]]+/); uri = u[2] }
          if ($i ~ /^Suites:/) { n = split($i, s, /[[:space:]]+/); for (j = 2; j <= n; j++) if (s[j] == suite) found = 1 }
        }
        if (deb && found && uri != "") print uri
      }' "$file"
  done
  for file in "${lists[@]}"; do
    [ -f "$file" ] || continue
    awk -v suite="$codename" '$1 == "deb" {
        i = 2
        if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if ($(i + 1) == suite) print $i
      }' "$file"
  done
}

make_root() {
  [ -e "$root/.complete" ] && return
  local mirror
  mirror=$(debian_mirrors | grep -m 1 . || true)
  if [ -z "$mirror" ]; then
    echo "no Debian mirror for $codename in this machine's apt sources" >&2
    exit 1
  fi
  # A run that was killed may have left its /proc mounted there.
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$root"
  echo "== debootstrap --variant=minbase --arch=$arch $codename"
  if [ "$arch" = "$(dpkg --print-architecture)" ]; then
    debootstrap --variant=minbase "$codename" "$root" "$mirror" >"$root.log" 2>&1 || {
      cat "$root.log" >&2
      exit 1
    }
  else
    # The second stage runs the root's own programs, through qemu-user-static's binfmt entry.
    { debootstrap --variant=minbase --arch="$arch" --foreign "$codename" "$root" "$mirror" &&
      chroot "$root" /debootstrap/debootstrap --second-stage; } >"$root.log" 2>&1 || {
      cat "$root.log" >&2
      exit 1
    }
  fi
  chroot "$root" useradd --create-home --shell /bin/sh "$user"
  touch "$root/.complete"
}

# This machine's node and npm, as a user would have installed them.
copy_node() {
  local npm_cli npm_dir
  npm_cli=$(readlink -f "$(command -v npm)")
  npm_dir=$(dirname "$(dirname "$npm_cli")")
  if [ "$(basename "$npm_dir")" != npm ]; then
    echo "npm is not a link into an npm package folder: $npm_cli" >&2
    exit 1
  fi
  install -D -m 755 "${ZV_CONSUMER_NODE:-$(command -v node)}" "$root/usr/local/bin/node"
  rm -rf "$root/usr/local/lib/node_modules/npm"
  mkdir -p "$root/usr/local/lib/node_modules"
  cp -a "$npm_dir" "$root/usr/local/lib/node_modules/npm"
  ln -sfn "../lib/node_modules/npm/${npm_cli#"$npm_dir"/}" "$root/usr/local/bin/npm"
}

in_root() {
  chroot "$root" env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 "$@"
}

as_user() {
  chroot --userspec="$user:$user" "$root" env -i HOME="/home/$user" PATH=/usr/local/bin:/usr/bin:/bin \
    LANG=C.UTF-8 sh -c "cd && $1"
}

# Writes the programs that compose the example chain into the project folder $1.
write_programs() {
  cp examples/bundle.min.js.map examples/bundle.js.map examples/greet.js.map examples/remap_tree.js "$1/"
  local read='["bundle.min.js.map", "bundle.js.map", "greet.js.map"].map((name) => readFileSync(name, "utf8"))'
  cat >"$1/compose.cjs" <<EOF
const { readFileSync } = require('node:fs');
const { SourceMap } = require('zenvora-sourcemap');
console.log(SourceMap.mergeMaps($read).toString());
EOF
  cat >"$1/compose.mjs" <<EOF
import { readFileSync } from 'node:fs';
import { SourceMap } from 'zenvora-sourcemap';
console.log(SourceMap.mergeMaps($read).toString());
EOF
}

# Runs the three programs in project folder $2 through runner $1 and compares their output.
compare_documents() {
  local runner=$1 project=$2 program
  for program in 'node compose.cjs' 'node compose.mjs' \
    './node_modules/.bin/zenvora-merge --quiet bundle.min.js.map bundle.js.map greet.js.map'; do
    "$runner" "cd $project && $program" >"$work/document"
    if ! cmp "$work/document" "$reference"; then
      echo "$program gives another document than the repository build" >&2
      exit 1
    fi
    echo "   $program: the document is identical"
  done
  "$runner" "cd $project && node remap_tree.js" >"$work/document"
  if ! cmp "$work/document" "$remap_reference"; then
    echo "zenvora-sourcemap/remapping gives another document than the repository build" >&2
    exit 1
  fi
  echo "   node remap_tree.js: the document is identical"
}

work=$(mktemp -d)
trap 'umount "$root/proc" 2>/dev/null || true; rm -rf "$work"' EXIT

echo "== a user installs the tarball in a minimal Debian root, with Node.js $("${ZV_CONSUMER_NODE:-node}" --version)"
make_root
copy_node
mount -t proc proc "$root/proc"
absent=$(in_root sh -c 'for tool in cc gcc g++ c++ clang cmake make; do command -v $tool; done;
  ls /usr/lib/'"$triplet"' | grep -E "^lib(tbb|simdjson)" || true')
if [ -n "$absent" ]; then
  echo "the root is meant to have no build tools and neither library, but has: $absent" >&2
  exit 1
fi
rm -rf "$root/home/$user/project" "$root/tmp/package"
mkdir -p "$root/tmp/package"
if [ "${ZV_CONSUMER_WASM_ONLY:-}" = 1 ]; then
  echo "   the tarball without its native prebuilts"
  mkdir "$work/unpacked"
  tar -xzf "$tarball" -C "$work/unpacked"
  rm -rf "$work/unpacked"/package/prebuilds/linux-*
  tar -czf "$root/tmp/package/$(basename "$tarball")" -C "$work/unpacked" package
else
  cp "$tarball" "$root/tmp/package/"
fi
cp scripts/linked_libraries.js "$root/tmp/package/"
chmod -R a+rX "$root/tmp/package"
rm -rf "$root/home/$user/.npm"
dependencies=$(npm ls --omit=dev --all --parseable | tail -n +2 |
  xargs -I{} node -p "const p = require('{}/package.json'); p.name + '@' + p.version" | sort -u)
if [ -n "$dependencies" ]; then
  # shellcheck disable=SC2086
  npm cache add --cache "$root/home/$user/.npm" $dependencies >/dev/null
fi
as_user 'mkdir project && cd project && npm init -y >/dev/null'
write_programs "$root/home/$user/project"
chroot "$root" chown -R "$user:$user" "/home/$user/project" "/home/$user/.npm"
start=$(date +%s%N)
as_user "cd project && npm install --offline --no-audit --no-fund /tmp/package/$(basename "$tarball")"
echo "   npm install took $(( ($(date +%s%N) - start) / 1000000 )) ms"
installed=project/node_modules/zenvora-sourcemap
as_user "test ! -e $installed/build" || {
  echo "the install built something: $installed/build exists" >&2
  exit 1
}
compare_documents as_user project
loaded=$(as_user "cd project && node -p \"require('zenvora-sourcemap/build-info').kind\"")
if [ "${ZV_CONSUMER_WASM_ONLY:-}" = 1 ]; then
  expected=wasm
else
  expected=native
  as_user "node /tmp/package/linked_libraries.js $installed/prebuilds/$prebuilds/*.node"
fi
if [ "$loaded" != "$expected" ]; then
  echo "the $expected build was meant to load, but the $loaded build did" >&2
  exit 1
fi
echo "   the $loaded build loaded"

if [ "${ZV_CONSUMER_ROOT_ONLY:-}" = 1 ]; then
  exit 0
fi

echo "== the same tarball built from source on this machine"
# A source build compiles simdjson from the npm package that the repository pins, which a user
# who builds from source installs beside the package. The install may ask the registry for what
# the cache lacks (npm ci keeps only the abbreviated metadata that an install by version needs in
# full); the build itself runs offline.
simdjson="@nozbe/simdjson@$(node -p "require('./package.json').devDependencies['@nozbe/simdjson']")"
project="$work/project"
mkdir -p "$project" "$work/bin"
printf '#!/bin/sh\necho "$0 $*: an install must not call it" >&2\nexit 97\n' >"$work/bin/apt-get"
chmod +x "$work/bin/apt-get"
cp "$work/bin/apt-get" "$work/bin/apt"
(cd "$project" && npm init -y >/dev/null)
write_programs "$project"
start=$(date +%s%N)
(cd "$project" && PATH="$work/bin:$PATH" npm install --prefer-offline --no-audit --no-fund "$simdjson" "$tarball" &&
  PATH="$work/bin:$PATH" npx --offline zenvora-sourcemap build) >"$work/build.log" 2>&1 || {
  cat "$work/build.log" >&2
  exit 1
}
echo "   npm install and npx zenvora-sourcemap build took $(( ($(date +%s%N) - start) / 1000000 )) ms"
built="$project/node_modules/zenvora-sourcemap/build/addon"
extra=$(find "$built" -type f -executable ! -name '*.node' ! -path '*/CMakeFiles/*')
if [ ! -f "$built/zenvora_sourcemap.node" ] || [ -n "$extra" ]; then
  echo "the source build should make the addon alone; it made: $extra" >&2
  exit 1
fi
on_host() { bash -c "$1"; }
compare_documents on_host "$project"

#!/usr/bin/env bash
# Builds the addon with AddressSanitizer and UndefinedBehaviorSanitizer and runs the binding's
# Node tests against it. Node itself is not instrumented, so the ASan runtime is preloaded.
#
# Two runs:
# 1. Memory errors and undefined behaviour, leak detection off: any report aborts the test.
# 2. Leaks: Node and V8 keep much of their heap until exit by design, so LeakSanitizer reports
#    hundreds of blocks in every Node process, and no suppression can separate them (every stack
#    starts in the node executable). The run writes its reports to files and exits normally;
#    scripts/ci_leak_check.js then fails on any block that our code allocated, and on any other
#    sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${ZV_ASAN_ADDON_BUILD:-build/asan-addon}"
cmake --preset asan-addon -B "$build"
cmake --build "$build" --parallel "$(nproc)" --target zenvora_sourcemap_addon zenvora_remapping_addon

export ZV_ADDON_PATH="$PWD/$build/zenvora_sourcemap.node"
export ZV_REMAPPING_ADDON_PATH="$PWD/$build/zenvora_remapping.node"
# Only the node commands get the runtime: any other tool under it would fail on its own leaks.
preload="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libubsan.so)"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The instrumented build is several times slower: fewer instances in the collection test. Its
# RSS bound is the release run's business: here the quarantine keeps up to 256 MiB of freed
# blocks, so only growth beyond that is taken as a leak.
export ZV_RELIABILITY_INSTANCES="${ZV_RELIABILITY_INSTANCES:-20000}"
export ZV_RELIABILITY_RSS_ALLOWANCE_MIB="${ZV_RELIABILITY_RSS_ALLOWANCE_MIB:-512}"

# Make sure the runtime really is in the process, else every test would pass unchecked.
LD_PRELOAD="$preload" ASAN_OPTIONS=detect_leaks=0 node -e "require(process.env.ZV_ADDON_PATH);
  if (!require('fs').readFileSync('/proc/self/maps', 'utf8').includes('libasan')) process.exit(1)"

echo "== Node tests under ASan+UBSan"
LD_PRELOAD="$preload" ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 node scripts/run_node_tests.js

echo "== Node tests under LeakSanitizer"
LD_PRELOAD="$preload" ASAN_OPTIONS="detect_leaks=1:exitcode=0:log_path=$logs/log" \
  node scripts/run_node_tests.js
node scripts/ci_leak_check.js "$logs"

#!/usr/bin/env bash
# Builds the addon with AddressSanitizer and UndefinedBehaviorSanitizer and runs the binding's
# Node tests against it. Node itself is not instrumented, so the ASan runtime is preloaded.
#
# Leak detection is off in this run: Node and V8 keep much of their heap until exit by design,
# and LeakSanitizer cannot tell those allocations from ours (every stack starts in the node
# binary, so no suppression separates them). Leaks of our own code are caught instead by the
# C++ tests under LeakSanitizer (detect_leaks=1) and by the RSS bound of the collection test.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${ZV_ASAN_ADDON_BUILD:-build/asan-addon}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_WERROR=ON \
  -DZV_SANITIZE="address;undefined" -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)" --target zenvora_sourcemap_addon

export ZV_ADDON_PATH="$PWD/$build/zenvora_sourcemap.node"
export LD_PRELOAD="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libubsan.so)"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allow_user_segv_handler=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The instrumented build is several times slower: fewer instances in the collection test. Its
# RSS bound is the release run's business: here the quarantine keeps up to 256 MiB of freed
# blocks, so only growth beyond that is taken as a leak.
export ZV_RELIABILITY_INSTANCES="${ZV_RELIABILITY_INSTANCES:-20000}"
export ZV_RELIABILITY_RSS_ALLOWANCE_MIB="${ZV_RELIABILITY_RSS_ALLOWANCE_MIB:-512}"
# Make sure the runtime really is in the process, else every test would pass unchecked.
node -e "require(process.env.ZV_ADDON_PATH);
  if (!require('fs').readFileSync('/proc/self/maps', 'utf8').includes('libasan')) process.exit(1)"
node scripts/run-node-tests.js

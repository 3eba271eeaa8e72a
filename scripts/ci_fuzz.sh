#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each one for a bounded time from its seed corpus. A crash, a sanitizer report, a
# broken invariant, a leak or a slow input fails the run. Usage: scripts/ci_fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
build="${ZV_FUZZ_BUILD:-build/fuzz}"
cmake --preset fuzz -B "$build"
# fuzz/CMakeLists.txt lists the targets it defines.
mapfile -t targets < "$build/fuzz/targets.txt"
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${targets[@]}"; do
  echo "== fuzz_$target for ${seconds}s"
  # New inputs go to a scratch directory; the committed seed corpus is only read.
  mkdir -p "$work/$target"
  dict=()
  case "$target" in
    record_*) dict=(-dict=fuzz/record_reader.dict) ;;
    trace_tree) dict=(-dict=fuzz/trace_tree.dict) ;;
  esac
  "$build/fuzz/fuzz_$target" "${dict[@]}" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/$target" "fuzz/corpus/$target"
done

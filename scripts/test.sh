#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in the optimised build and
# in a build with AddressSanitizer and UndefinedBehaviorSanitizer. Any failure or sanitizer
# report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

build_and_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" > /dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

echo "== optimised build"
build_and_test build -DCMAKE_BUILD_TYPE=Release

echo "== sanitizer build (address, undefined)"
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
build_and_test build-asan -DCMAKE_BUILD_TYPE=Release -DQUINDEL_SANITIZE=ON -DQUINDEL_BUILD_BENCHMARKS=OFF

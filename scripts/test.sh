#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs every test twice: in the
# optimised build and in a build with AddressSanitizer and UndefinedBehaviorSanitizer. Both
# builds treat every warning as an error. Any failure, warning or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

echo "== formatting"
find . \( -path ./.git -o -path './build*' \) -prune -o \( -name '*.h' -o -name '*.cpp' \) -print0 |
  xargs -0 clang-format --dry-run --Werror

build_and_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_FLAGS=-Werror "$@" > /dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

echo "== optimised build"
build_and_test build -DCMAKE_BUILD_TYPE=Release

echo "== sanitizer build (address, undefined)"
# A finding ends a program with an exit code of its own, never with a code that a test expects.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1:allocator_may_return_null=1:exitcode=86
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86
build_and_test build-asan -DCMAKE_BUILD_TYPE=Release -DQUINDEL_SANITIZE=ON -DQUINDEL_BUILD_BENCHMARKS=OFF

#!/usr/bin/env bash
# Builds pmcount and its test suite, then runs every test: once in the
# Release build (build/), once built with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/, clang -O1 with line tables);
# then the threaded counting tests (cube-and-conquer, two library counts at
# once) built with ThreadSanitizer (build-tsan/, those tests only).
# PMCOUNT_SKIP_SANITIZE=1 runs the Release build only.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
"$root/scripts/setup.sh" build --
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

[ "${PMCOUNT_SKIP_SANITIZE:-0}" = 1 ] && exit 0
# clang builds this about twice as fast as g++ does; line tables are enough
# for the reports' stack traces. Each test program runs as two shards: the
# counting tests alone take minutes under the sanitizers.
"$root/scripts/setup.sh" build-asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" -DPMCOUNT_SANITIZE=ON -DPMCOUNT_TEST_SHARDS=2 --
# Every report is fatal; leaks are reported too.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

# Counts on threads share nothing but their results: ThreadSanitizer checks
# it on the cube tests and on two library counts at once, which are the only
# ones to start threads.
"$root/scripts/setup.sh" build-tsan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" -DPMCOUNT_TSAN=ON -- test_counting test_api
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
"$root/build-tsan/tests/test_counting" --gtest_filter='Cubes.*'
"$root/build-tsan/tests/test_api" --gtest_filter='ConcurrentCounts.*'

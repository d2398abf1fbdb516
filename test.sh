#!/usr/bin/env bash
# Sets up this machine, builds everything and runs the whole test suite: the normal build,
# then the same suite built with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer,
# then the default simulated session under valgrind, then each fuzz target for a minute.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/setup.sh"
jobs=$(nproc)

"$root/tools/build.sh"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

if [ "${VALDRA_SKIP_SANITIZERS:-0}" != 1 ]; then
  # Qt's offscreen platform never frees its screen; only those Qt frames are suppressed. The
  # options are needed from the build on, since test discovery runs the test programs.
  export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  BUILD_DIR="$root/build-sanitize" BUILD_TYPE=Debug "$root/tools/build.sh" -DVALDRA_SANITIZE=ON -DVALDRA_BENCHMARKS=OFF
  (cd "$root/build-sanitize" && ctest --output-on-failure -j "$jobs")
fi

if [ "${VALDRA_SKIP_VALGRIND:-0}" != 1 ]; then
  # The default game session, every process under memcheck: no error, nothing definitely lost.
  BUILD_DIR="$root/build" "$root/tools/valgrind_sim.sh"
fi

if [ "${VALDRA_SKIP_FUZZ:-0}" != 1 ]; then
  # Both fuzz targets, each for a bounded time from its committed seed corpus.
  FUZZ_SECONDS=${FUZZ_SECONDS:-60} "$root/fuzz/run.sh"
fi

#!/usr/bin/env bash
# Sets up this machine, builds everything and runs the whole test suite: the normal build,
# then the same suite built with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/setup.sh"
jobs=$(nproc)

"$root/tools/build.sh"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

if [ "${VALDRA_SKIP_SANITIZERS:-0}" != 1 ]; then
  BUILD_DIR="$root/build-sanitize" BUILD_TYPE=Debug "$root/tools/build.sh" -DVALDRA_SANITIZE=ON -DVALDRA_BENCHMARKS=OFF
  (cd "$root/build-sanitize" && ctest --output-on-failure -j "$jobs")
fi

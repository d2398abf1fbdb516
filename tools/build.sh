#!/usr/bin/env bash
# Configures and builds the project into BUILD_DIR (default: build/), with BUILD_JOBS
# compilers at once (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$build_dir" -j "${BUILD_JOBS:-$(nproc)}"

#!/usr/bin/env bash
# The suites in which the voice callbacks come from an audio thread of their own while records
# and commands arrive, built and run with ThreadSanitizer: the mixer's unit tests and every
# interface-26 suite. Only those programs are built, in their own folder.
#
#   tools/tsan_build.sh          configure and build them (BUILD_DIR, default build-tsan/;
#                                BUILD_JOBS compilers at once, default one per processor)
#   tools/tsan_build.sh test     run their tests; any ThreadSanitizer report fails the test
#
# Qt itself is not instrumented. What its own code does through the sanitizer's interceptors
# (its allocations, the copies inside its containers and its event queue) is ignored, and
# tools/tsan.supp names the hand-over to the application thread, whose locking inside Qt the
# sanitizer cannot see. Every access of the plugin's own code is checked.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build-tsan}
tests='radio_mixer|api26\.'

export TSAN_OPTIONS="suppressions=$root/tools/tsan.supp:ignore_noninstrumented_modules=1:halt_on_error=1:exitcode=66:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"

# The test programs those suites come from: the mixer's, on both its paths, and every one built
# for interface 26.
tsan_targets() {
  cmake --build "$build_dir" --target help |
    sed -n 's/^\.\.\. \(test_radio_mixer\|test_radio_mixer_portable\|test_api26\|test_[a-z0-9_]*_api26\)$/\1/p'
}

if [ "${1:-build}" = test ]; then
  cd "$build_dir"
  exec ctest --output-on-failure -j "$(nproc)" -R "$tests"
fi

# Whole stacks in the reports: no frame lost to a tail call.
flags="-fsanitize=thread -fno-omit-frame-pointer -fno-optimize-sibling-calls"
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALDRA_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
  -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread -DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=thread >/dev/null
mapfile -t targets < <(tsan_targets)
[ ${#targets[@]} -gt 0 ] || { echo "no test programs of the interface-26 suites found" >&2; exit 1; }
echo "building ${targets[*]}"
cmake --build "$build_dir" -j "${BUILD_JOBS:-$(nproc)}" --target "${targets[@]}"

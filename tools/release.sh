#!/usr/bin/env bash
# Makes a release of the committed HEAD into dist/: builds the commit alone (its files as
# `git archive` gives them, so nothing uncommitted gets in) in a temporary folder, and writes
#
#   valdra_radio-VERSION.ts3_plugin         interface 26: Linux, 64- and 32-bit Windows
#   valdra_radio_api8-VERSION.ts3_plugin    interface 8: Linux, the early 3.0 clients
#   valdra_radio-VERSION-*.debug, valdra_radio_api8-VERSION-*.debug
#                                           each packed module's debug information
#   RELEASE_NOTES.md                        the version's section of CHANGELOG.md
#   SHA256SUMS                              the checksums of the files above
#
# VERSION is the project's (project() in CMakeLists.txt), the one the modules report. Two
# releases of one commit are the same bytes, wherever and whenever they are made.
#
#   tools/release.sh                 refuses when the work tree has uncommitted changes
#   tools/release.sh --allow-dirty   releases HEAD anyway, without those changes
#   tools/release.sh --out DIR       writes DIR instead of dist/ (emptied first)
#
# It sets up the machine first (tools/setup.sh); BUILD_JOBS compilers at once (default: one per
# processor). The exit status is 0 when the release is written.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/dist
allow_dirty=0

usage() { sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; }
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help) usage; exit 0 ;;
    --allow-dirty) allow_dirty=1 ;;
    --out)
      [ $# -ge 2 ] || { echo "release.sh: --out needs a folder" >&2; exit 2; }
      out=$2
      shift
      ;;
    *) echo "release.sh: unknown argument $1" >&2; usage >&2; exit 2 ;;
  esac
  shift
done

now() { echo "${EPOCHREALTIME/,/.}"; }
took() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.0f s", b - a }'; }

# step NAME LOG COMMAND...: runs COMMAND with its output in LOG, shown only when it fails.
step() {
  local name=$1 log=$2 start status=0
  shift 2
  start=$(now)
  "$@" >"$log" 2>&1 || status=$?
  if [ "$status" != 0 ]; then
    cat "$log" >&2
    printf '%-8s failed after %s (exit %s); its log is above\n' "$name" "$(took "$start")" "$status" >&2
    exit "$status"
  fi
  printf '%-8s %s\n' "$name" "$(took "$start")"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/valdra-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
step setup "$work/setup.log" "$root/tools/setup.sh"

commit=$(git -C "$root" rev-parse --verify HEAD)
changes=$(git -C "$root" status --porcelain)
if [ -n "$changes" ]; then
  count=$(wc -l <<<"$changes")
  if [ "$allow_dirty" = 0 ]; then
    echo "release.sh: the work tree has $count uncommitted change(s) (git status):" >&2
    head -n 10 <<<"$changes" >&2
    echo "A release is built from the commit alone, so they would not be in it. Commit them, or" >&2
    echo "give --allow-dirty to release HEAD ($commit) without them." >&2
    exit 1
  fi
  echo "warning: $count uncommitted change(s) in the work tree are left out: this is the release of HEAD ($commit) alone" >&2
fi

mkdir "$work/source"
git -C "$root" archive --format=tar "$commit" | tar -x -C "$work/source"

# The shipped kind of build; the benchmarks are left out (they are not shipped), Windows not.
build() {
  cmake -S "$work/source" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALDRA_BENCHMARKS=OFF \
    -DVALDRA_WINDOWS=ON &&
    cmake --build "$work/build" --target package -j "${BUILD_JOBS:-$(nproc)}"
}
echo "release of $commit"
step build "$work/build.log" build
# The packages' entries carry the commit's time, the same in every release of it.
step pack "$work/pack.log" env SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct "$commit")" \
  "$work/source/tools/pack_release.sh" "$work/build" "$work/source/CHANGELOG.md" "$out"

echo "version  $(tail -n 1 "$work/pack.log")"
echo "written  $out:"
(cd "$out" && cat SHA256SUMS)

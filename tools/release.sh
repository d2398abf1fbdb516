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
# VERSION is the project's (project() in CMakeLists.txt), the one the modules report. A
# release is made on purpose: HEAD must be tagged vVERSION (make the tag first:
# git tag -a vVERSION -m "Valdra radio VERSION"), CHANGELOG.md must have the section
# "## [VERSION] - DATE" and an empty Unreleased section; otherwise it refuses, before building.
# Two releases of one tag are the same bytes, wherever and whenever they are made.
#
#   tools/release.sh                 refuses when the work tree has uncommitted changes
#   tools/release.sh --allow-dirty   releases HEAD anyway, without those changes
#   tools/release.sh --out DIR       writes DIR instead of dist/
#
# The folder written to must be new, empty, or hold an earlier release alone, whose files are
# replaced; one that holds anything else is refused, and nothing in it is touched.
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

# shellcheck source=tools/release_folder.sh
source "$root/tools/release_folder.sh"
refuse() {
  echo "release.sh: $*" >&2
  exit 1
}

release_folder_check release.sh "$out" || exit 1
commit=$(git -C "$root" rev-parse --verify HEAD)

# What the commit releases: its project() version, that version's changelog section, an empty
# Unreleased section, and the tag.
version=$(git -C "$root" show "$commit:CMakeLists.txt" |
  sed -n 's/^project(valdra_radio VERSION \([0-9]*\.[0-9]*\.[0-9]*\)[ )].*/\1/p' | head -n 1)
[ -n "$version" ] || refuse "CMakeLists.txt of $commit names no version in project()"
changelog=$(git -C "$root" show "$commit:CHANGELOG.md")
grep -q "^## \[$version\] - " <<<"$changelog" ||
  refuse "CHANGELOG.md has no section \"## [$version] - DATE\" for the version of CMakeLists.txt: give the release its section first"
unreleased=$(awk '/^## / { inside = ($0 ~ /^## \[Unreleased\]/); next } inside && NF' <<<"$changelog")
if [ -n "$unreleased" ]; then
  echo "release.sh: CHANGELOG.md's Unreleased section is not empty: what it tells would ship in $version" >&2
  echo "without being in its notes. Move it into the section of $version, leave Unreleased empty, and" >&2
  echo "commit. It holds:" >&2
  head -n 5 <<<"$unreleased" | sed 's/^/  /' >&2
  exit 1
fi
tagged=$(git -C "$root" rev-parse -q --verify "refs/tags/v$version^{commit}" || true)
if [ -z "$tagged" ]; then
  echo "release.sh: HEAD ($commit) is not tagged v$version; a release is of a tagged commit. Tag it:" >&2
  echo "  git tag -a v$version -m \"Valdra radio $version\" $commit" >&2
  exit 1
fi
[ "$tagged" = "$commit" ] || refuse "the tag v$version is of $tagged, not of HEAD ($commit): release that commit"

work=$(mktemp -d "${TMPDIR:-/tmp}/valdra-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
step setup "$work/setup.log" "$root/tools/setup.sh"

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
echo "release of $version, $commit"
step build "$work/build.log" build
# The packages' entries carry the commit's time, the same in every release of it.
step pack "$work/pack.log" env SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct "$commit")" \
  "$work/source/tools/pack_release.sh" "$work/build" "$work/source/CHANGELOG.md" "$out"

built=$(tail -n 1 "$work/pack.log")
[ "$built" = "$version" ] || refuse "the build of v$version says it is $built"
echo "version  $built"
echo "written  $out:"
(cd "$out" && cat SHA256SUMS)

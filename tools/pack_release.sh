#!/usr/bin/env bash
# Makes a release's files from a finished build: the two packages named by the version their
# package.ini carries, the debug file of every module they hold, the release notes (that
# version's section of the changelog) and SHA256SUMS. tools/release.sh runs it on a build of
# the commit; it runs alone on any build folder too.
#
#   SOURCE_DATE_EPOCH=SECONDS tools/pack_release.sh BUILD_DIR CHANGELOG OUT_DIR
#
# The packages hold the build's packages' files, repacked in one order with one time
# (SOURCE_DATE_EPOCH, which release.sh takes from the commit) and plain permissions, so that
# the release's bytes follow from the modules alone: whenever and wherever they were built and
# packed, one commit gives one release. OUT_DIR may be new, empty or hold an earlier release,
# whose files are replaced; a folder holding anything else is refused, untouched. A development
# build (a version such as 1.1.0-dev+12.gabc1234, cmake/version.cmake) is no release.
set -euo pipefail
# shellcheck source=tools/release_folder.sh
source "$(dirname "$0")/release_folder.sh"

if [ $# != 3 ] || [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
changelog=$2
out=$3
# The packages, and the name each gets in the release before its version.
packages=(valdra_radio valdra_radio_api8)

fail() {
  echo "pack_release.sh: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C TZ=UTC  # one order of names; zip writes local times

# package_version PACKAGE: the Version line of its package.ini.
package_version() {
  unzip -p "$1" package.ini | sed -n 's/^Version = \([^[:space:]]*\)[[:space:]]*$/\1/p'
}

# repack PACKAGE OUTPUT: OUTPUT holds PACKAGE's files and directories, in name order, each
# with the time SOURCE_DATE_EPOCH and permissions 644 (directories 755), and nothing of the
# packing machine (-X: no owner, no extra times).
repack() {
  local unpacked=$work/unpacked
  rm -rf "$unpacked"
  mkdir "$unpacked"
  unzip -q "$1" -d "$unpacked"
  find "$unpacked" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
  find "$unpacked" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  local entries
  mapfile -t entries < <(cd "$unpacked" && find . -mindepth 1 -printf '%P\n' | sort)
  (cd "$unpacked" && zip -q -X -Z deflate "$2" "${entries[@]}")
}

# debug_file MODULE: the build's debug file of the module whose stripped bytes MODULE has.
debug_file() {
  local name candidate
  name=$(basename "$1")
  for candidate in "$build/$name" "$build"/*/"$name"; do
    if [ -f "$candidate.debug" ] && cmp -s "$candidate" "$1"; then
      echo "$candidate.debug"
      return 0
    fi
  done
  fail "no debug file in $build for the packed $name"
}

# release_notes VERSION: the changelog's section of VERSION, from its heading ("## [VERSION] -
# DATE") to the next heading or the links at the end, under a title of its own.
release_notes() {
  awk -v heading="## [$1]" -v version="$1" '
    /^## / || /^\[[^]]*\]: / {
      inside = index($0, heading) == 1
      if (inside) { found = 1; print "# Valdra radio " version substr($0, length(heading) + 1) }
      next
    }
    !inside { next }
    /^[[:space:]]*$/ { blank++; next }
    { for (; blank > 0; blank--) print ""; print }
    END { exit !found }' "$changelog"
}

version=$(package_version "$build/valdra_radio.ts3_plugin")
[ -n "$version" ] || fail "$build/valdra_radio.ts3_plugin names no version"
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  fail "$build is a development build ($version), not a release: release a commit tagged v<version> (tools/release.sh)"
release_folder_check pack_release.sh "$out" || exit 1
# Written aside first, so that a failure leaves OUT_DIR as it was.
stage=$work/release
mkdir "$stage"

for package in "${packages[@]}"; do
  built=$build/$package.ts3_plugin
  [ -f "$built" ] || fail "$built is missing: build the packages first"
  [ "$(package_version "$built")" = "$version" ] || fail "$built is not of version $version"
  repack "$built" "$stage/$package-$version.ts3_plugin"
  # Each packed module's debug information, named by package, version and platform:
  # valdra_radio_win64.dll in valdra_radio gives valdra_radio-VERSION-win64.dll.debug.
  for module in "$work"/unpacked/plugins/*; do
    platform_file=$(basename "$module")
    cp "$(debug_file "$module")" "$stage/$package-$version-${platform_file#valdra_radio_}.debug"
  done
done
chmod 644 "$stage"/*

release_notes "$version" >"$stage/RELEASE_NOTES.md" || fail "$changelog has no section \"## [$version]\""
(cd "$stage" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\n' | sort | xargs sha256sum >SHA256SUMS)
release_folder_clear "$out"
mv "$stage"/* "$out"/
echo "$version"

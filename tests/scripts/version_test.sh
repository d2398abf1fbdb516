#!/usr/bin/env bash
# The version a build carries (cmake/version.cmake), for each state of a throwaway repository:
# a release only on the commit tagged with the project's version and nothing changed, a
# development version naming the commit everywhere else, from git, from an archive git made,
# and from a copy without either. The built modules and packages say the build's version.
#   version_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
root=$1
build=$2
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# expect WHAT BASE SOURCE EXPECTED: the version of SOURCE with the project's version BASE.
expect() {
  local what=$1 base=$2 source=$3 expected=$4 found
  rm -rf "$work/out"
  cmake -DSOURCE="$source" -DBASE="$base" -DOUTPUT="$work/out" -P "$root/cmake/version.cmake" >/dev/null 2>&1
  found=$(cat "$work/out/version.txt" 2>/dev/null)
  [ "$found" = "$expected" ] || fail "$what: the version is \"$found\", expected \"$expected\""
  grep -qxF "#define VALDRA_VERSION \"$expected\"" "$work/out/valdra_version.h" 2>/dev/null ||
    fail "$what: valdra_version.h does not define \"$expected\""
}

repo=$work/repo
mkdir -p "$repo/cmake"
cp "$root/cmake/source_version.txt" "$repo/cmake/"
cp "$root/.gitattributes" "$repo/"
git() { command git -C "$repo" -c user.name=t -c user.email=t@t -c commit.gpgsign=false -c tag.gpgsign=false "$@"; }
git init -q
echo one >"$repo/file"
git add -A && git commit -q -m one
first=$(git rev-parse --short=7 HEAD)
expect "no tag yet" 1.0.0 "$repo" "1.1.0-dev+g$first"
echo changed >"$repo/file"
expect "no tag, a change" 1.0.0 "$repo" "1.1.0-dev+g$first.dirty"
git checkout -q file
git tag -a v1.0.0 -m "Valdra radio 1.0.0"
expect "the tagged release" 1.0.0 "$repo" "1.0.0"
echo changed >"$repo/file"
expect "the tagged release with a change" 1.0.0 "$repo" "1.1.0-dev+0.g$first.dirty"
git checkout -q file
expect "another version than the tag's" 0.9.0 "$repo" "1.1.0-dev+0.g$first"
for n in 2 3; do
  echo "$n" >"$repo/file"
  git commit -q -a -m "$n"
done
last=$(git rev-parse --short=7 HEAD)
expect "two commits after the tag" 1.0.0 "$repo" "1.1.0-dev+2.g$last"
expect "the commit that prepares 1.1.0" 1.1.0 "$repo" "1.1.0-dev+2.g$last"
git tag v1.1.0
expect "a lightweight tag" 1.1.0 "$repo" "1.1.0"

# From archives git made: the tag's, a commit after it, and a repository without a tag.
archive() {
  rm -rf "$work/$1"
  mkdir "$work/$1"
  git archive "$2" | tar -x -C "$work/$1"
}
archive tagged v1.0.0
expect "the archive of the tag" 1.0.0 "$work/tagged" "1.0.0"
echo 4 >"$repo/file"
git commit -q -a -m 4
archive after HEAD
expect "the archive of a commit after the tag" 1.1.0 "$work/after" "1.2.0-dev+1.g$(git rev-parse --short=7 HEAD)"
git tag -d v1.0.0 v1.1.0 >/dev/null
archive untagged HEAD
expect "the archive without a tag" 1.1.0 "$work/untagged" "1.2.0-dev+g$(git rev-parse --short=7 HEAD)"
# A copy of the files alone, and the files of the repository as they stand in it.
mkdir "$work/copy"
cp -r "$root/cmake" "$work/copy/"
expect "a copy without git" 1.0.0 "$work/copy" "1.1.0-dev+unknown"
mkdir "$repo/inner"
cp -r "$root/cmake" "$repo/inner/"
expect "a copy inside another repository" 1.0.0 "$repo/inner" "1.1.0-dev+unknown"

# This build: the modules, the packages and the version file say one version.
version=$(cat "$build/version/version.txt")
[ -n "$version" ] || fail "the build has no version file"
for package in valdra_radio valdra_radio_api8; do
  said=$(unzip -p "$build/$package.ts3_plugin" package.ini | sed -n 's/^Version = //p' | tr -d '\r')
  [ "$said" = "$version" ] || fail "$package.ts3_plugin says $said, the build $version"
done
for module in valdra_radio_linux_amd64.so api26/valdra_radio_linux_amd64.so; do
  grep -qaF -- "$version" "$build/$module" || fail "$module does not hold $version"
done
exit $failed

#!/usr/bin/env bash
# tools/release.sh as a maintainer runs it, in a throwaway clone of this source: it refuses a
# commit whose Unreleased section is not empty and one without its tag, before building; it
# refuses a folder holding what it did not write, and keeps it; and on the tagged commit it
# writes the release of the project's version, every file named by it and every module saying
# it. (That two releases of one tag are the same bytes is held more cheaply by
# scripts_release_pack and library.*IsReproducible*, which build and pack twice.)
#   release_test.sh SOURCE_DIR VERSION
set -uo pipefail
root=$1
version=$2
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# The source as it stands, committed in a repository of its own.
clone=$work/clone
mkdir "$clone"
(cd "$root" && git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
  [ -e "$f" ] && printf '%s\0' "$f"
done | tar --null -T - -cf -) | tar -x -C "$clone"
git() { command git -C "$clone" -c user.name=t -c user.email=t@t -c commit.gpgsign=false -c tag.gpgsign=false "$@"; }
git init -q
git add -A
git commit -q -m "the source"

# expect_refusal WHAT PATTERN ARGUMENTS...: release.sh exits 1 saying PATTERN, and builds nothing.
expect_refusal() {
  local what=$1 pattern=$2 status=0
  shift 2
  "$clone/tools/release.sh" "$@" >"$work/output" 2>&1 || status=$?
  if [ "$status" != 1 ] || ! grep -q -- "$pattern" "$work/output"; then
    fail "$what: exit $status, expected 1 and /$pattern/; printed: $(cat "$work/output")"
  fi
  ! grep -q '^build ' "$work/output" || fail "$what: it built before refusing"
}

# An Unreleased section that tells of changes: they would ship without their notes.
printf '## [Unreleased]\n\n### Added\n\n- Something new.\n\n' >"$work/unreleased"
awk -v heading="## [$version]" -v file="$work/unreleased" '
  /^## \[Unreleased\]/ { skip = 1; next }
  index($0, heading) == 1 { while ((getline line < file) > 0) print line; skip = 0 }
  /^## / && index($0, heading) != 1 { skip = 0 }
  !skip' "$clone/CHANGELOG.md" >"$work/changelog"
cp "$work/changelog" "$clone/CHANGELOG.md"
git commit -q -a -m "changes not yet released"
expect_refusal "a changed Unreleased section" "Unreleased section is not empty" --out "$work/out"

# The release's commit: Unreleased empty.
awk '/^## \[Unreleased\]/ { print; print ""; skip = 1; next } /^## / { skip = 0 } !skip' "$clone/CHANGELOG.md" >"$work/changelog"
cp "$work/changelog" "$clone/CHANGELOG.md"
git commit -q -a -m "the release of $version"
expect_refusal "no tag" "is not tagged v$version" --out "$work/out"
[ ! -e "$work/out" ] || fail "the refused release wrote $work/out"
git tag -a "v$version" -m "Valdra radio $version"

# A folder holding a file of the maintainer's.
mkdir "$work/mine"
echo "my notes" >"$work/mine/important.txt"
expect_refusal "a folder holding important.txt" "holds what no release wrote" --out "$work/mine"
[ "$(cat "$work/mine/important.txt")" = "my notes" ] && [ "$(ls "$work/mine")" = important.txt ] ||
  fail "the refused folder holds: $(ls "$work/mine")"
# The tag on another commit than HEAD.
git commit -q --allow-empty -m "after the release"
expect_refusal "the tag of another commit" "the tag v$version is of" --out "$work/out"
git reset -q --hard "v$version"

# The release itself.
if ! BUILD_JOBS=${BUILD_JOBS:-4} "$clone/tools/release.sh" --out "$work/out" >"$work/output" 2>&1; then
  fail "the release of the tagged commit failed: $(tail -n 30 "$work/output")"
  exit 1
fi
grep -qx "version  $version" "$work/output" || fail "the release does not say version $version: $(cat "$work/output")"
(cd "$work/out" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not check"
for package in valdra_radio valdra_radio_api8; do
  file=$work/out/$package-$version.ts3_plugin
  said=$(unzip -p "$file" package.ini | sed -n 's/^Version = //p' | tr -d '\r')
  [ "$said" = "$version" ] || fail "$package-$version.ts3_plugin's package.ini says $said"
  rm -rf "$work/unpacked"
  unzip -q "$file" -d "$work/unpacked"
  for module in "$work"/unpacked/plugins/*; do
    grep -qaF -- "-dev+" "$module" && fail "$(basename "$module") in $package carries a development version"
    grep -qaxF -- "$version" <(tr '\0' '\n' <"$module") || fail "$(basename "$module") in $package does not say $version"
  done
done
head -n 1 "$work/out/RELEASE_NOTES.md" | grep -q "^# Valdra radio $version - " || fail "the notes' title: $(head -n 1 "$work/out/RELEASE_NOTES.md")"

exit $failed

#!/usr/bin/env bash
# The release's packing step (tools/pack_release.sh), run twice on this build's modules as two
# builds made at other times and places would give them: the two releases are the same bytes,
# hold exactly the build's packages' files and the debug file of each packed module, and name
# every file by the project's version. Cheaper than building the commit twice: the modules'
# own bytes across builds are held by library.ModulesAreReproducible and
# library.WindowsModuleIsReproducible.*. The build carries a development version unless its
# commit is a release: its packages are given the project's version first, as the build of
# the release's tagged commit carries it; the build's own packages are refused as no release.
# The folder written to holds an earlier release or nothing: anything else is refused, kept.
#   release_pack_test.sh SOURCE_DIR BUILD_DIR VERSION WINDOWS(ON|OFF)
set -uo pipefail
root=$1
build=$2
version=$3
windows=$4
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
export SOURCE_DATE_EPOCH=1767225600 LC_ALL=C

# The build's packages, modules and debug files, in a folder laid out as a build is.
copy_build() {
  local folder=$1 file
  for file in valdra_radio.ts3_plugin valdra_radio_api8.ts3_plugin valdra_radio_linux_amd64.so \
    api26/valdra_radio_linux_amd64.so win64/valdra_radio_win64.dll win32/valdra_radio_win32.dll; do
    [ -f "$build/$file" ] || continue
    mkdir -p "$folder/$(dirname "$file")"
    cp "$build/$file" "$folder/$file"
    [ ! -f "$build/$file.debug" ] || cp "$build/$file.debug" "$folder/$file.debug"
  done
}
# as_release FOLDER: its packages' package.ini say VERSION, as in the build of a release.
as_release() {
  local package
  for package in "$1"/*.ts3_plugin; do
    rm -rf "$work/entries"
    mkdir "$work/entries"
    unzip -q "$package" -d "$work/entries"
    sed -i "s/^Version = .*/Version = $version/" "$work/entries/package.ini"
    rm "$package"
    (cd "$work/entries" && find . -mindepth 1 -printf '%P\n' | sort | zip -q -X -@ "$package")
  done
}
copy_build "$work/first"
copy_build "$work/second"
as_release "$work/first"
as_release "$work/second"
# The second as packed later, elsewhere: other times, other permissions, entries in reverse.
for package in "$work"/second/*.ts3_plugin; do
  rm -rf "$work/entries"
  mkdir "$work/entries"
  unzip -q "$package" -d "$work/entries"
  chmod -R go-rwx "$work/entries"
  find "$work/entries" -exec touch -d '2031-06-15 08:30:07' {} +
  rm "$package"
  (cd "$work/entries" && find . -mindepth 1 -printf '%P\n' | sort -r | zip -q -X -@ "$package")
done
(umask 077 && "$root/tools/pack_release.sh" "$work/first" "$root/CHANGELOG.md" "$work/release1" >/dev/null) ||
  fail "the first packing failed"
# Unpacked on tmpfs where there is one: its folders list their files in another order.
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm=${TMPDIR:-/tmp}
TMPDIR=$shm "$root/tools/pack_release.sh" "$work/second" "$root/CHANGELOG.md" "$work/release2" >/dev/null ||
  fail "the second packing failed"

names="RELEASE_NOTES.md SHA256SUMS valdra_radio-$version-linux_amd64.so.debug"
[ "$windows" != ON ] || names+=" valdra_radio-$version-win32.dll.debug valdra_radio-$version-win64.dll.debug"
names+=" valdra_radio-$version.ts3_plugin valdra_radio_api8-$version-linux_amd64.so.debug"
names+=" valdra_radio_api8-$version.ts3_plugin"
for release in release1 release2; do
  listed=$(cd "$work/$release" 2>/dev/null && ls | sort | tr '\n' ' ')
  [ "$listed" = "$names " ] || fail "$release holds: $listed; expected: $names"
done
diff -r "$work/release1" "$work/release2" >/dev/null || fail "two packings of the same modules differ: $(
  cd "$work" && for f in release1/*; do cmp -s "$f" "release2/${f#release1/}" || printf '%s ' "${f#release1/}"; done)"
(cd "$work/release1" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not check"
[ "$(wc -l <"$work/release1/SHA256SUMS")" = $(($(wc -w <<<"$names") - 1)) ] || fail "SHA256SUMS misses files"

# Each release package holds the build's package's files, byte for byte (package.ini with the
# release's version), and nothing else.
for package in valdra_radio valdra_radio_api8; do
  rm -rf "$work/built" "$work/released"
  unzip -q "$work/first/$package.ts3_plugin" -d "$work/built"
  unzip -q "$work/release1/$package-$version.ts3_plugin" -d "$work/released"
  diff -r "$work/built" "$work/released" >/dev/null || fail "$package-$version.ts3_plugin holds other files than $package.ts3_plugin"
done
# Each debug file is the one built beside the module the package holds.
for pair in "valdra_radio-$version-linux_amd64.so.debug|api26/valdra_radio_linux_amd64.so.debug" \
  "valdra_radio_api8-$version-linux_amd64.so.debug|valdra_radio_linux_amd64.so.debug" \
  "valdra_radio-$version-win64.dll.debug|win64/valdra_radio_win64.dll.debug" \
  "valdra_radio-$version-win32.dll.debug|win32/valdra_radio_win32.dll.debug"; do
  released=$work/release1/${pair%%|*}
  [ -f "$released" ] || continue
  cmp -s "$released" "$build/${pair#*|}" || fail "${pair%%|*} is not $build/${pair#*|}"
done

# The notes are the version's section of the changelog: its heading's date under the title,
# every line its own, and no other version's heading.
notes=$work/release1/RELEASE_NOTES.md
heading=$(grep -m 1 "^## \[$version\]" "$root/CHANGELOG.md")
[ "$(head -n 1 "$notes")" = "# Valdra radio $version${heading#"## [$version]"}" ] ||
  fail "the notes' title is \"$(head -n 1 "$notes")\", for the heading \"$heading\""
grep -q '^### ' "$notes" || fail "the notes have no section"
while IFS= read -r line; do
  [ -z "$line" ] || grep -qxF -- "$line" "$root/CHANGELOG.md" || fail "the notes' line \"$line\" is not the changelog's"
done < <(tail -n +2 "$notes")
! grep -q '^## ' "$notes" || fail "the notes hold another version's heading"

# A changelog without the version's section is no release.
sed "s/^## \[$version\]/## [0.0.0-other]/" "$root/CHANGELOG.md" >"$work/other.md"
if "$root/tools/pack_release.sh" "$work/first" "$work/other.md" "$work/release3" >/dev/null 2>"$work/errors"; then
  fail "packing with no section for $version in the changelog succeeded"
elif ! grep -q "has no section \"## \[$version\]\"" "$work/errors"; then
  fail "packing without the version's section says: $(cat "$work/errors")"
fi

# A development build is no release: refused, with its version named, and nothing written.
if [ "$(unzip -p "$build/valdra_radio.ts3_plugin" package.ini | sed -n 's/^Version = //p' | tr -d '\r')" != "$version" ]; then
  if "$root/tools/pack_release.sh" "$build" "$root/CHANGELOG.md" "$work/release4" >/dev/null 2>"$work/errors"; then
    fail "packing a development build succeeded"
  elif ! grep -q "is a development build (.*-dev+.*), not a release" "$work/errors" || [ -e "$work/release4" ]; then
    fail "packing a development build says: $(cat "$work/errors")"
  fi
fi

# The folder written to: an earlier release is replaced; anything else is refused and kept.
mkdir "$work/kept"
echo "my notes" >"$work/kept/important.txt"
cp "$work/release1/SHA256SUMS" "$work/kept/"
if "$root/tools/pack_release.sh" "$work/first" "$root/CHANGELOG.md" "$work/kept" >/dev/null 2>"$work/errors"; then
  fail "packing into a folder holding important.txt succeeded"
elif ! grep -q "holds what no release wrote" "$work/errors" || ! grep -qx "  important.txt" "$work/errors"; then
  fail "packing into a folder holding important.txt says: $(cat "$work/errors")"
fi
[ "$(cat "$work/kept/important.txt" 2>/dev/null)" = "my notes" ] || fail "important.txt was not kept"
[ "$(ls "$work/kept" | tr '\n' ' ')" = "SHA256SUMS important.txt " ] || fail "the refused folder holds: $(ls "$work/kept")"
touch "$work/release2/valdra_radio-$version-extra.debug"
if "$root/tools/pack_release.sh" "$work/first" "$root/CHANGELOG.md" "$work/release2" >/dev/null 2>"$work/errors"; then
  fail "packing over a release with a file its SHA256SUMS does not name succeeded"
fi
rm "$work/release2/valdra_radio-$version-extra.debug"
echo "an older release" >"$work/release2/valdra_radio-0.9.0.ts3_plugin"
(cd "$work/release2" && sha256sum valdra_radio-0.9.0.ts3_plugin >>SHA256SUMS)
"$root/tools/pack_release.sh" "$work/first" "$root/CHANGELOG.md" "$work/release2" >/dev/null 2>"$work/errors" ||
  fail "packing over an earlier release failed: $(cat "$work/errors")"
diff -r "$work/release1" "$work/release2" >/dev/null || fail "packing over an earlier release left: $(ls "$work/release2")"
exit $failed

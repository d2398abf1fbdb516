#!/usr/bin/env bash
# The folder a release is written to (sourced by tools/release.sh and tools/pack_release.sh).
# A release only ever replaces an earlier release: a folder that holds anything else is
# refused, and nothing in it is touched. An earlier release is the files a release writes
# (the packages and debug files named valdra_radio..., RELEASE_NOTES.md, SHA256SUMS), each
# named in its SHA256SUMS, and nothing else.

# release_folder_named NAME: NAME is one a release writes.
release_folder_named() {
  [[ $1 =~ ^(valdra_radio(_api8)?-[0-9A-Za-z._+-]+\.(ts3_plugin|debug)|RELEASE_NOTES\.md)$ ]]
}

# release_folder_foreign DIR: prints the entries of DIR that no release wrote, one a line;
# nothing for a folder that is missing, empty or an earlier release.
release_folder_foreign() {
  local dir=$1 entry name listed=""
  [ -e "$dir" ] || return 0
  if [ ! -d "$dir" ] || [ -L "$dir" ]; then
    echo "$dir (not a folder)"
    return 0
  fi
  [ ! -f "$dir/SHA256SUMS" ] || listed=$(sed -n 's/^[0-9a-f]\{64\}  \(.*\)$/\1/p' "$dir/SHA256SUMS")
  while IFS= read -r -d '' entry; do
    name=${entry##*/}
    if [ -L "$entry" ] || [ ! -f "$entry" ]; then
      echo "$name"
    elif [ "$name" = SHA256SUMS ]; then
      continue
    elif ! release_folder_named "$name" || ! grep -qxF -- "$name" <<<"$listed"; then
      echo "$name"
    fi
  done < <(find "$dir" -mindepth 1 -maxdepth 1 -print0 | sort -z)
}

# release_folder_check WHO DIR: fails, saying why, when DIR holds anything but an earlier release.
release_folder_check() {
  local who=$1 dir=$2 foreign
  foreign=$(release_folder_foreign "$dir")
  [ -n "$foreign" ] || return 0
  {
    echo "$who: $dir holds what no release wrote, so nothing is written there and nothing removed:"
    head -n 10 <<<"$foreign" | sed 's/^/  /'
    echo "Give a new or empty folder, or one that holds an earlier release alone."
  } >&2
  return 1
}

# release_folder_clear DIR: removes the earlier release's files from DIR (checked first).
release_folder_clear() {
  local dir=$1 name
  mkdir -p "$dir"
  [ -f "$dir/SHA256SUMS" ] || return 0
  while IFS= read -r name; do
    ! release_folder_named "$name" || rm -f -- "$dir/$name"
  done < <(sed -n 's/^[0-9a-f]\{64\}  \(.*\)$/\1/p' "$dir/SHA256SUMS")
  rm -f -- "$dir/SHA256SUMS"
}

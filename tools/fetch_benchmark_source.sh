#!/usr/bin/env bash
# Unpacks the source of Google Benchmark, the version the Linux suite uses (Debian's package),
# for the Windows builds, which have no packaged library to link:
#   tools/fetch_benchmark_source.sh DIR     -> DIR/benchmark (the CMake project)
# Debian's source package is fetched with a private apt configuration under DIR: the system's
# sources, lists and cache stay as they are.
set -euo pipefail
version=1.7.1-1
dir=$(mkdir -p "$1" && cd "$1" && pwd)
target=$dir/benchmark
if [ -e "$target/.unpacked-$version" ]; then
  exit 0
fi

apt_dir=$dir/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$dir/download"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
  >"$apt_dir/sources.list"
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  # The download runs as this user: root's sandbox user could not write to the build's folders.
  -o APT::Sandbox::User=root
)
apt-get "${apt_options[@]}" -qq update
(cd "$dir/download" && apt-get "${apt_options[@]}" -qq source --download-only "benchmark=$version")

rm -rf "$target"
dsc=$(ls "$dir/download"/benchmark_*.dsc | head -n 1)
dpkg-source -x "$dsc" "$target" >/dev/null
touch "$target/.unpacked-$version"

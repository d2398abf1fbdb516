#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the simulator need, when missing.
set -euo pipefail

packages=(
  cmake g++ gcc make pkg-config   # the build (gcc: the C record formatter in tools/record)
  qtbase5-dev qtbase5-dev-tools   # Qt 5 Core and Gui: the plugin's toolkit, moc and rcc
  libgtest-dev libgmock-dev       # unit and behaviour tests
  libbenchmark-dev                # the benchmark suite
  xvfb xclip xauth                # the real X clipboard, written by a separate process as a game does
  sox libsox-fmt-base             # checks the beep and rendered sound files with a tool we did not write
  espeak-ng                       # the simulated players' real words
  fonts-dejavu-core               # the text on the rendered map and timeline
  chromium                        # opens the rendered report page, headless, in its test
  zip unzip                       # the plugin package, and its check
  git                             # tools/release.sh: the commit's files alone (git archive)
  python3                         # tools/crowd_scenario.py and tools/traffic_series.sh: crowds of any size, their traffic table
  clang libclang-rt-14-dev        # libFuzzer targets and sanitizer runtimes
  clang-format                    # the committed .clang-format, held by a test
  valgrind                        # memcheck run of the simulator
  g++-mingw-w64-x86-64-posix      # the Windows modules, cross-built (posix threads: std::thread, std::mutex)
  g++-mingw-w64-i686-posix
  wine wine64 wine32:i386         # runs the Windows modules, their tests and Windows players here
  dpkg-dev                        # dpkg-source: unpacks Google Benchmark's Debian source for the Windows builds
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  # 32-bit Windows programs need Wine's i386 half.
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

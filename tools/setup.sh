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
  zip                             # the plugin package
  clang libclang-rt-14-dev        # libFuzzer targets and sanitizer runtimes
  valgrind                        # memcheck run of the simulator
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
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

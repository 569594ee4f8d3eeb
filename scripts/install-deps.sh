#!/usr/bin/env bash
# Installs the packages that building, testing and running the server need, when any is missing:
# the compiler, CMake and Ninja, the test and benchmark libraries, Boost.Serialization, ncurses
# for the status screen, tmux (the status screen's end-to-end test runs the server in its
# terminal) and clang-format.
set -euo pipefail

packages=(
  g++ cmake ninja-build
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-serialization-dev libboost-filesystem-dev
  libncurses-dev tmux
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
# env carries the setting through sudo, which would otherwise drop it.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"

#!/usr/bin/env bash
# Installs what is missing, builds into build/, runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
korvane_install_deps
korvane_build build
# The huge inputs take minutes and gigabytes: ctest --test-dir build -L huge
ctest --test-dir build --output-on-failure -j"$(nproc)" -LE huge

# The fuzz targets need clang: a build of their own, each target run for a
# fixed number of inputs from a fixed seed (fuzz/run.sh fuzzes for longer).
CC=clang CXX=clang++ korvane_build build-fuzz \
  -DKORVANE_FUZZ=ON -DKORVANE_BUILD_WINDOW=OFF -DBUILD_TESTING=OFF
ctest --test-dir build-fuzz/fuzz --output-on-failure -j"$(nproc)"

# The Windows programs, cross-built, and the Windows window, installer and
# zip under wine and a bare X server (tests/win32/run.sh).
windows_start=$SECONDS
korvane_install_packages "${KORVANE_WINDOWS_PACKAGES[@]}"
korvane_build_windows build-windows
korvane_package_windows build-windows >/dev/null
tests/win32/run.sh build-windows
echo "Windows window, installer and zip: $((SECONDS - windows_start)) s"

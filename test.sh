#!/usr/bin/env bash
# Installs what is missing for the programs, the package and the tests,
# builds everything into build/, runs every test.
#
#   ./test.sh           every suite: Linux, fuzz targets, Windows under wine
#   ./test.sh --linux   the Linux suites alone (build/ only): no wine, mingw
#                       or NSIS to install, one tree to build
set -euo pipefail
cd "$(dirname "$0")"
linux_only=0
case ${1:-} in
  --linux) linux_only=1 ;;
  "") ;;
  *) echo "usage: ./test.sh [--linux]" >&2; exit 2 ;;
esac
source scripts/deps.sh
windows=("${KORVANE_WINDOWS_PACKAGES[@]}")
((linux_only)) && windows=()
korvane_install_deps "${KORVANE_RUN_PACKAGES[@]}" "${KORVANE_DEB_PACKAGES[@]}" \
  "${KORVANE_TEST_PACKAGES[@]}" "${windows[@]}"
# French and English: the French error texts' rows, and wine's sessions.
korvane_generate_locales
# run.sh may have left build/ configured without the tests.
korvane_build build -DBUILD_TESTING=ON
# The huge inputs take minutes and gigabytes: ctest --test-dir build -L huge
ctest --test-dir build --output-on-failure -j"$(nproc)" -LE huge
((linux_only)) && exit 0

# The fuzz targets need clang: a build of their own, each target run for a
# fixed number of inputs from a fixed seed (fuzz/run.sh fuzzes for longer).
CC=clang CXX=clang++ korvane_build build-fuzz \
  -DKORVANE_FUZZ=ON -DKORVANE_BUILD_WINDOW=OFF -DBUILD_TESTING=OFF
ctest --test-dir build-fuzz/fuzz --output-on-failure -j"$(nproc)"

# The Windows programs, cross-built with mingw-w64 into build-windows/ (as
# ./windows.sh does), and their tests under wine: one fresh prefix and one
# wineserver for the whole run.
windows_start=$SECONDS
korvane_build_windows build-windows
scripts/wine.sh ctest --test-dir build-windows --output-on-failure -j"$(nproc)"
echo "Windows build and tests under wine: $((SECONDS - windows_start)) s"

# The Windows window, installer and zip under wine and a bare X server, in a
# session of their own (tests/windows/run.sh).
window_start=$SECONDS
korvane_package_windows build-windows >/dev/null
tests/windows/run.sh build-windows
echo "Windows window, installer and zip under wine: $((SECONDS - window_start)) s"

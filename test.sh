#!/usr/bin/env bash
# Installs what is missing for the programs, the package and the tests,
# builds everything into build/, runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
korvane_install_deps "${KORVANE_RUN_PACKAGES[@]}" "${KORVANE_DEB_PACKAGES[@]}" \
  "${KORVANE_TEST_PACKAGES[@]}"
# run.sh may have left build/ configured without the tests.
korvane_build build -DBUILD_TESTING=ON
# The huge inputs take minutes and gigabytes: ctest --test-dir build -L huge
ctest --test-dir build --output-on-failure -j"$(nproc)" -LE huge

# The fuzz targets need clang: a build of their own, each target run for a
# fixed number of inputs from a fixed seed (fuzz/run.sh fuzzes for longer).
CC=clang CXX=clang++ korvane_build build-fuzz \
  -DKORVANE_FUZZ=ON -DKORVANE_BUILD_WINDOW=OFF -DBUILD_TESTING=OFF
ctest --test-dir build-fuzz/fuzz --output-on-failure -j"$(nproc)"

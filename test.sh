#!/usr/bin/env bash
# Installs what is missing, builds into build/, runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
korvane_install_deps
korvane_build build
ctest --test-dir build --output-on-failure -j"$(nproc)"

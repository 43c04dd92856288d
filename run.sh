#!/usr/bin/env bash
# Installs what is missing, builds into build/, then converts FILE.sdf (the
# example when none is given).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
korvane_install_deps
korvane_build build
file=${1:-examples/demo.sdf}
exec build/cli/korvane-convert "$file"

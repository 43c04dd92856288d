#!/usr/bin/env bash
# Installs what is missing (mingw-w64, wine), cross-builds the Windows
# programs into build-windows/ and leaves them in build-windows/bin/.
# ./test.sh builds the same tree and runs its tests under wine.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
korvane_install_packages "${KORVANE_WINDOWS_PACKAGES[@]}"
korvane_build_windows build-windows
ls -l build-windows/bin/*.exe

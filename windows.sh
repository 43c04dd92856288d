#!/usr/bin/env bash
# Installs what is missing (mingw-w64, wine, nsis...), cross-builds the
# Windows programs into build-windows/, leaves them in build-windows/bin/ and
# makes the two downloads: build-windows/Korvane-VERSION-win64.exe (the
# installer) and build-windows/Korvane-VERSION-win64.zip (portable).
# ./test.sh builds the same tree and runs its tests under wine.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
korvane_install_deps "${KORVANE_WINDOWS_PACKAGES[@]}"
korvane_build_windows build-windows
ls -l build-windows/bin/*.exe
korvane_package_windows build-windows

#!/usr/bin/env bash
# Takes the pictures of the window that the users' guide and the README
# show, from the windows' own tests, so that they follow the window when it
# changes: docs/screenshot.png from the Qt window's test (build/, Qt's
# offscreen platform), docs/screenshot-windows.png from the Win32 window's
# test under wine (build-windows/ after ./windows.sh; ImageMagick's import
# reads the X server). The next build puts them in the guide.
#   scripts/screenshots.sh [BUILD [BUILD-WINDOWS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
build_windows=${2:-$root/build-windows}
source "$root/scripts/deps.sh"
korvane_install_deps "${KORVANE_SCREENSHOT_PACKAGES[@]}"

echo "screenshots: the Qt window"
cmake --build "$build" --target tst_window
QT_QPA_PLATFORM=offscreen LC_ALL=C XDG_CONFIG_HOME="$build/no-config" \
  KORVANE_QT_SCREENSHOT="$root/docs/screenshot.png" \
  "$build/tests/ui/tst_window" screenshotForTheGuide

echo "screenshots: the Win32 window, under wine"
KORVANE_WIN32_SCREENSHOT="$root/docs/screenshot-windows.png" \
  "$root/tests/windows/run.sh" "$build_windows"
ls -l "$root/docs/screenshot.png" "$root/docs/screenshot-windows.png"

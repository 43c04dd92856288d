#!/bin/sh
# How CTest starts a cross-built test program: through wine, but only inside
# a prefix that scripts/wine.sh prepared. Without WINEPREFIX, wine would
# quietly make one in the home folder and leave it there.
if [ -z "${WINEPREFIX:-}" ]; then
  echo "wine-emulator.sh: WINEPREFIX is not set; run the tests through scripts/wine.sh," >&2
  echo "  e.g. scripts/wine.sh ctest --test-dir build-windows" >&2
  exit 125
fi
exec /usr/lib/wine/wine64 "$@"

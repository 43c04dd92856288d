#!/usr/bin/env bash
# Installs what building and running the two programs needs, builds only
# korvane, korvane-convert and the users' guide (which F1 opens) into build/
# (no tests: ./test.sh builds those), then opens the window on FILE.sdf.
# Without a display it converts FILE (the example when none is given) with
# the headless converter instead.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
korvane_install_deps "${KORVANE_RUN_PACKAGES[@]}"
korvane_build build -DBUILD_TESTING=OFF -- korvane korvane-convert korvane_guide
if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  exec build/ui/korvane "$@"
fi
file=${1:-examples/demo.sdf}
echo "Pas d'affichage graphique : conversion de $file sans fenêtre."
exec build/cli/korvane-convert "$file"

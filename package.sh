#!/usr/bin/env bash
# Installs what is missing, builds the programs into build/ (no tests), makes
# the Debian package build/korvane_<version>_<arch>.deb and installs it with
# apt-get, which also pulls the libraries it needs. `apt-get remove korvane`
# takes it away again.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
korvane_install_deps "${KORVANE_RUN_PACKAGES[@]}" "${KORVANE_DEB_PACKAGES[@]}"
korvane_build build -DBUILD_TESTING=OFF
cpack --config build/CPackConfig.cmake -G DEB -B build
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/CPackConfig.cmake)
deb=$PWD/build/korvane_${version}_$(dpkg --print-architecture).deb
sudo=()
((EUID == 0)) || sudo=(sudo)
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "$deb"

# Sourced by run.sh and test.sh: installs the Debian packages the build, the
# tests and the program need, only those missing, through sudo when not root.

KORVANE_PACKAGES=(
  g++ cmake make pkg-config
  libicu-dev
  libgtest-dev
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev
  xvfb xauth
  desktop-file-utils
  dpkg-dev file lintian appstream
  time
  acl attr
  clang libclang-rt-14-dev
)

korvane_install_deps() {
  local missing=() pkg
  for pkg in "${KORVANE_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$pkg")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

korvane_build() {
  local dir=${1:-build}
  shift || true
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

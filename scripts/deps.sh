# Sourced by the scripts at the top of the tree. One list of Debian packages
# per purpose; each script installs the lists it needs, only the packages
# missing, through sudo when not root.

# To build and run the two programs, korvane and korvane-convert (run.sh).
KORVANE_RUN_PACKAGES=(
  g++ cmake make pkg-config
  libicu-dev
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev
)

# To make the Debian package (package.sh, and the package test).
KORVANE_DEB_PACKAGES=(
  dpkg-dev file
)

# For the tests and the fuzz targets (test.sh, fuzz/run.sh).
KORVANE_TEST_PACKAGES=(
  libgtest-dev
  xvfb xauth
  desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl libglib2.0-bin
  lintian appstream
  time
  acl attr
  clang libclang-rt-14-dev
)

# korvane_install_deps PACKAGE...: installs those of the packages not yet
# installed.
korvane_install_deps() {
  local missing=() pkg
  for pkg in "$@"; do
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

# korvane_build DIR [CMAKE-OPTION...] [-- TARGET...]: configures DIR and
# builds the targets named after "--", or everything.
korvane_build() {
  local dir=${1:-build}
  shift || true
  local options=() targets=()
  while (($#)) && [[ $1 != -- ]]; do options+=("$1"); shift; done
  [[ ${1:-} == -- ]] && shift
  targets=("$@")
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
  cmake --build "$dir" -j"$(nproc)" ${targets[@]:+--target "${targets[@]}"}
}

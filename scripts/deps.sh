# Sourced by run.sh, test.sh and windows.sh: installs the Debian packages the
# build, the tests and the program need, only those missing, through sudo when
# not root.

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

# The Windows programs (windows.sh, and test.sh, which tests them under wine):
# Debian's mingw-w64 cross compiler, GoogleTest's sources to build with it,
# 64-bit wine, and the locale data for the French and English sessions; the
# window's icon (rsvg-convert, icotool), the installer (makensis); for the
# window's tests a bare X server, wine's own fonts, a French keyboard
# (setxkbmap), xdotool to drive it, Xlib for a file manager's drop and unzip
# for the portable zip.
KORVANE_WINDOWS_PACKAGES=(
  cmake make
  g++-mingw-w64-x86-64-posix
  googletest
  wine64
  locales
  librsvg2-bin icoutils
  nsis
  xvfb xauth fonts-wine x11-xkb-utils xdotool libx11-dev unzip file
)

korvane_install_deps() {
  korvane_install_packages "${KORVANE_PACKAGES[@]}" "$@"
}

# Installs those of the named packages that are missing.
korvane_install_packages() {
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

# The user locales the Windows tests run wine in. Generated once for the whole
# machine, as Debian's locale-gen would; scripts/wine.sh can do without them,
# at a few seconds per run.
korvane_install_wine_locales() {
  local name sudo=()
  ((EUID == 0)) || sudo=(sudo)
  for name in fr_FR en_US; do
    locale -a 2>/dev/null | grep -qx "$name.utf8" ||
      "${sudo[@]}" localedef -i "$name" -f UTF-8 "$name.UTF-8" || return 1
  done
}

korvane_build() {
  local dir=${1:-build}
  shift || true
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

# Cross-builds the Windows programs (mingw-w64, static runtime, no Qt, no ICU)
# into DIR; the programs land in DIR/bin.
korvane_build_windows() {
  local dir=${1:-build-windows}
  shift || true
  cmake -S . -B "$dir" --toolchain cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

# The two Windows downloads from DIR's programs: DIR/Korvane-VERSION-win64.exe
# (the installer) and DIR/Korvane-VERSION-win64.zip (portable).
korvane_package_windows() {
  local dir=${1:-build-windows}
  (cd "$dir" && cpack -G "NSIS;ZIP" >/dev/null)
  ls "$dir"/Korvane-*-win64.exe "$dir"/Korvane-*-win64.zip
}

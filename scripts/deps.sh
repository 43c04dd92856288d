# Sourced by the scripts at the top of the tree. One list of Debian packages
# per purpose; each script installs the lists it needs, only the packages
# missing, through sudo when not root.

# To build and run the two programs, korvane and korvane-convert, and the
# users' guide that the window's F1 opens (run.sh); pandoc makes the guide.
KORVANE_RUN_PACKAGES=(
  g++ cmake make pkg-config
  libicu-dev
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev
  pandoc
)

# To make the Debian package (package.sh, and the package test).
KORVANE_DEB_PACKAGES=(
  dpkg-dev file
)

# For the tests and the fuzz targets (test.sh, fuzz/run.sh); pcb-rnd reads
# back what the converter writes, as a PADS reader; libc-l10n and locales
# give the C library's French error texts that the converter falls back on.
# The window's tests run on a bare X server and under a window manager
# (openbox), driven by xdotool and read with xprop and xwininfo (x11-utils).
KORVANE_TEST_PACKAGES=(
  libgtest-dev
  xvfb xauth openbox xdotool x11-utils
  desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl libglib2.0-bin
  lintian appstream
  time
  acl attr e2fsprogs
  libc-l10n locales
  clang libclang-rt-14-dev
  pcb-rnd-core pcb-rnd-import-net pcb-rnd-io-standard
)

# The Windows programs (windows.sh, and test.sh, which tests them under wine):
# Debian's mingw-w64 cross compiler, GoogleTest's sources to build with it,
# 64-bit wine, and the locale data for the French and English sessions; the
# window's icon (rsvg-convert, icotool), the installer (makensis); for the
# window's tests an X server, bare and under a window manager (openbox),
# wine's own fonts, a French keyboard (setxkbmap), xdotool to drive it, xprop
# and xwininfo (x11-utils) to read the frame, Xlib for a file manager's drop
# and unzip for the portable zip; pandoc for the users' guide they carry.
KORVANE_WINDOWS_PACKAGES=(
  cmake make pandoc
  g++-mingw-w64-x86-64-posix
  googletest
  wine64
  locales
  librsvg2-bin icoutils
  nsis
  xvfb xauth openbox fonts-wine x11-xkb-utils xdotool x11-utils libx11-dev unzip file
)

# To take the pictures of the windows the guide and the README show, from
# the windows' own tests (scripts/screenshots.sh): ImageMagick's import
# reads the Win32 window off the X server.
KORVANE_SCREENSHOT_PACKAGES=(
  imagemagick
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

# The user locales the tests run in: French and English, UTF-8 (the French
# error texts' rows, and wine's sessions, which need a UTF-8 locale that
# exists to pass non-ASCII names).
KORVANE_TEST_LOCALES=(fr_FR en_US)

# korvane_generate_locales [DIR]: generates those of KORVANE_TEST_LOCALES
# the machine lacks, for the whole machine as Debian's locale-gen would, or
# into DIR, for a LOCPATH of one's own, when DIR is given (no root needed).
# DIR exists afterwards only when something was generated into it.
korvane_generate_locales() {
  local dir=${1:-} name sudo=()
  ((EUID == 0)) || sudo=(sudo)
  for name in "${KORVANE_TEST_LOCALES[@]}"; do
    locale -a 2>/dev/null | grep -qx "$name.utf8" && continue
    if [[ -n $dir ]]; then
      mkdir -p "$dir"
      localedef -i "$name" -f UTF-8 "$dir/$name.UTF-8" 2>/dev/null
    else
      "${sudo[@]}" localedef -i "$name" -f UTF-8 "$name.UTF-8"
    fi || { echo "cannot generate the locale $name.UTF-8 (package locales)" >&2; return 1; }
  done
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

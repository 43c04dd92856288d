# Cross-building the Windows programs on Debian with mingw-w64:
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
# (./windows.sh does this). The -posix compilers, because the -win32 ones have
# no std::mutex or std::thread with GCC 12. The runtime is linked statically,
# so an .exe needs no DLL beyond Windows' own (libwinpthread-1.dll,
# libstdc++-6.dll and libgcc_s_seh-1.dll would otherwise have to travel with
# it, and without them the program exits before main with no message).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KORVANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVANE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# A release is built at -O2 like the Linux one (RelWithDebInfo); at CMake's
# -O3, GCC 12 warns falsely about string concatenation (-Wrestrict, GCC bug
# 105329). No debugger reads the symbols of a cross-built release: stripped.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags for Release builds")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags for Release builds")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# CTest starts the test programs through wine, in the prefix scripts/wine.sh
# prepares (the wrapper refuses to run outside one).
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH KORVANE_SOURCE_ROOT)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVANE_SOURCE_ROOT}/scripts/wine-emulator.sh)

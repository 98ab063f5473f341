# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers (the posix thread model,
# which std::thread needs), and running what was built under wine.
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64-posix.cmake -DQUILLMARK_BUILD_APP=OFF
# scripts/windows-test does this, builds GoogleTest for the target too and runs the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(kMingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${kMingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kMingw}-g++-posix)
set(CMAKE_RC_COMPILER ${kMingw}-windres)

# Only the target's own headers and libraries; programs (code generators) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${kMingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CLI11 is header-only, so the host's Debian package serves the target as well. Its folder of
# headers and its CMake package are linked into a root of their own, so that find_package
# finds Debian's CLI11::CLI11 there, pointing at those headers and at no other host header.
set(kHostCli11 ${CMAKE_BINARY_DIR}/host-cli11)
file(MAKE_DIRECTORY ${kHostCli11}/usr/include ${kHostCli11}/usr/share/cmake)
file(CREATE_LINK /usr/include/CLI ${kHostCli11}/usr/include/CLI SYMBOLIC)
file(CREATE_LINK /usr/share/cmake/CLI11 ${kHostCli11}/usr/share/cmake/CLI11 SYMBOLIC)
list(APPEND CMAKE_FIND_ROOT_PATH ${kHostCli11})

# A program that runs on a bare Windows: the C++ runtime, libgcc and winpthread linked in,
# no MinGW DLL to ship beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest and GoogleTest's test discovery run the programs through wine.
find_program(QUILLMARK_WINE NAMES wine64 wine)
if(QUILLMARK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLMARK_WINE})
endif()

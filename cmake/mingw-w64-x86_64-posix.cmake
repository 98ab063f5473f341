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

# A program that runs on a bare Windows: the C++ runtime, libgcc and winpthread linked in,
# no MinGW DLL to ship beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest and GoogleTest's test discovery run the programs through wine.
find_program(QUILLMARK_WINE NAMES wine64 wine)
if(QUILLMARK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLMARK_WINE})
endif()

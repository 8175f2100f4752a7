# Cross-builds the Windows game (64-bit) with Debian's MinGW-w64 compilers; the tests run under
# Wine when it is installed.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(UFO_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model gives std::thread and std::mutex to the tests' framework.
set(CMAKE_C_COMPILER ${UFO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${UFO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${UFO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${UFO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ run-times are linked in, so that ufo.exe needs no DLL beside the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(UFO_WINE NAMES wine)
if(UFO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${UFO_WINE})
endif()

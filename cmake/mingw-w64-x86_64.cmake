# Cross-building the Windows program (korvale.exe) on Linux with MinGW-w64:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The posix thread model is the one whose libstdc++ has std::thread and
# friends; everything is linked statically, so the .exe needs no DLL of the
# toolchain beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KVL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KVL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KVL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KVL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KVL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

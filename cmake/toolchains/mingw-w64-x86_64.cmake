# Cross-compiles for 64-bit Windows (x86-64) with Debian's MinGW-w64 g++ 12
# (packages g++-mingw-w64-x86-64 and binutils-mingw-w64-x86-64).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(HALYARD_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Cross-compiles for 32-bit Windows (x86) with Debian's MinGW-w64 g++ 12
# (packages g++-mingw-w64-i686 and binutils-mingw-w64-i686).
set(CMAKE_SYSTEM_PROCESSOR X86)
set(HALYARD_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Float arithmetic in SSE registers, as on x86-64: the x87 unit keeps extra precision and skips
# the rounding to float that the parameter mapping relies on. (This target already realigns the
# stack where SSE data needs it, so calls from hosts that keep only 4-byte alignment are safe.)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# What the two MinGW-w64 toolchain files share. The including file sets HALYARD_MINGW_TRIPLE.
#
# Debian ships each MinGW-w64 compiler twice: with the win32 thread model (no std::thread or
# std::mutex in g++ 12, and nothing extra linked) and with the posix one (std::thread through
# winpthreads). The plug-in needs no threads of its own, so it uses win32 and links nothing but the
# Windows system libraries; test programs that start threads may pick posix.
set(CMAKE_SYSTEM_NAME Windows)

set(HALYARD_MINGW_THREADS "win32" CACHE STRING "MinGW-w64 thread model: win32 or posix")
set_property(CACHE HALYARD_MINGW_THREADS PROPERTY STRINGS win32 posix)
# The compiler checks' own small projects read this file too: they must pick the same compiler.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HALYARD_MINGW_THREADS)

set(CMAKE_C_COMPILER ${HALYARD_MINGW_TRIPLE}-gcc-${HALYARD_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${HALYARD_MINGW_TRIPLE}-g++-${HALYARD_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${HALYARD_MINGW_TRIPLE}-windres)

# Libraries and headers come from the cross root only; programs (the build's own tools) from the
# machine that builds.
set(CMAKE_FIND_ROOT_PATH /usr/${HALYARD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs (the test programs) carry their C++ runtime inside, so they start on any Windows and
# under Wine without the compiler's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# GoogleTest for a cross build. The Debian package libgtest-dev holds libraries for the build
# machine only, but its companion googletest ships the sources in /usr/src/googletest: they are
# compiled here with the cross compiler, as part of this build, and find_package(GTest) is pointed
# at the targets they define. Loaded through CMAKE_PROJECT_Halyard_INCLUDE (see the presets), so
# the top-level project needs no knowledge of cross builds.
if(DEFINED HALYARD_TESTS AND NOT HALYARD_TESTS)
    return()
endif()

set(HALYARD_GOOGLETEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest sources to build for the target (Debian package googletest)")
if(NOT EXISTS ${HALYARD_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${HALYARD_GOOGLETEST_SOURCE_DIR}: "
                        "install the Debian package googletest (apt-get install googletest)")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${HALYARD_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest
                 EXCLUDE_FROM_ALL SYSTEM)

# Every find_package() looks in this directory first, before any module or search path.
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake
     "# Written by ${CMAKE_CURRENT_LIST_FILE}: the targets GTest::gtest and GTest::gtest_main\n"
     "# come from the GoogleTest sources built in this tree.\n"
     "set(GTest_FOUND TRUE)\n")

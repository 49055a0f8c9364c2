# The VST 3 plug-in: the entry file over the core library, built as the one module of a bundle
# folder, exporting exactly its entry points (hidden visibility everywhere else, and an export
# list the linker enforces).
#   Linux:   Halyard.vst3/Contents/x86_64-linux/Halyard.so
#   Windows: Halyard.vst3/Contents/x86_64-win/Halyard.vst3 (x86-win for the 32-bit build)
# Hosts find the module by the bundle's layout: the folder below Contents names the
# architecture, and the module is named like the bundle.
if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(HALYARD_VST3_ARCH x86_64-win)
    else()
        set(HALYARD_VST3_ARCH x86-win)
    endif()
    set(HALYARD_VST3_SUFFIX .vst3)
else()
    set(HALYARD_VST3_ARCH ${CMAKE_SYSTEM_PROCESSOR}-linux)
    set(HALYARD_VST3_SUFFIX .so)
endif()
set(HALYARD_VST3_BUNDLE ${PROJECT_BINARY_DIR}/Halyard.vst3)
set(HALYARD_VST3_CONTENTS Contents/${HALYARD_VST3_ARCH})

add_library(HalyardVst3 MODULE ${PROJECT_SOURCE_DIR}/src/formats/vst3/Entry.cpp)
target_link_libraries(HalyardVst3 PRIVATE halyard_format_vst3 halyard_warnings)
set_target_properties(HalyardVst3 PROPERTIES
    PREFIX ""
    OUTPUT_NAME Halyard
    SUFFIX ${HALYARD_VST3_SUFFIX}
    LIBRARY_OUTPUT_DIRECTORY ${HALYARD_VST3_BUNDLE}/${HALYARD_VST3_CONTENTS}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
if(WIN32)
    # The export list names the entry points plainly; the 32-bit GetPluginFactory is a stdcall
    # function, which the linker finds under its decorated name (GetPluginFactory@0).
    target_sources(HalyardVst3 PRIVATE ${PROJECT_SOURCE_DIR}/cmake/HalyardVst3.def)
    target_link_options(HalyardVst3 PRIVATE -static -static-libgcc -static-libstdc++)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        target_link_options(HalyardVst3 PRIVATE -Wl,--enable-stdcall-fixup)
    endif()
else()
    # nodelete, as for the VST 2 module: libraries with threads of their own stay mapped.
    target_link_options(HalyardVst3 PRIVATE
        -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/HalyardVst3.map -Wl,--no-undefined
        -Wl,-z,nodelete)
    set_property(TARGET HalyardVst3 APPEND PROPERTY
        LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/HalyardVst3.map)
endif()

# Installation puts the bundle where hosts look for VST 3 plug-ins: ~/.vst3 for the home folder,
# <prefix>/lib/vst3 for any other prefix on Linux (HALYARD_VST3_FOLDER, chosen with the VST 2
# folder in Module.cmake), the prefix itself on Windows (the host's VST3 folder, commonly
# C:\Program Files\Common Files\VST3). Installing the 32-bit and the 64-bit build into the same
# prefix gives one bundle holding both.
if(WIN32)
    install(TARGETS HalyardVst3 LIBRARY DESTINATION Halyard.vst3/${HALYARD_VST3_CONTENTS})
else()
    install(TARGETS HalyardVst3
            LIBRARY DESTINATION "\${HALYARD_VST3_FOLDER}/Halyard.vst3/${HALYARD_VST3_CONTENTS}")
endif()

# The plug-in module: the entry file over the core library, exporting exactly the two entry
# points (hidden visibility everywhere else, and an export list the linker enforces).
add_library(Halyard MODULE ${PROJECT_SOURCE_DIR}/src/formats/vst2/Entry.cpp)
target_link_libraries(Halyard PRIVATE halyard_format_vst2 halyard_warnings)
set_target_properties(Halyard PROPERTIES
    PREFIX ""
    OUTPUT_NAME Halyard
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
if(WIN32)
    target_sources(Halyard PRIVATE ${PROJECT_SOURCE_DIR}/cmake/Halyard.def)
    target_link_options(Halyard PRIVATE -static -static-libgcc -static-libstdc++)
else()
    # nodelete: the module links libraries with process-wide state and threads of their own
    # (JACK, RtMidi, Xlib); a host that unloads and reloads plug-ins must not unmap them under
    # that state, so the module stays once loaded.
    target_link_options(Halyard PRIVATE
        -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/Halyard.map -Wl,--no-undefined
        -Wl,-z,nodelete)
    set_property(TARGET Halyard APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/Halyard.map)
endif()

# Installation puts the module where hosts look for VST 2.4 plug-ins.
# - Linux: the home folder's plug-in folder is ~/.vst, any other prefix's is <prefix>/lib/vst
#   (/usr/lib/vst, /usr/local/lib/vst). Without --prefix the module goes to ~/.vst.
# - Windows: the prefix is the host's VST2 folder itself (commonly C:\Program Files\VSTPlugins
#   for 64-bit hosts, C:\Program Files (x86)\VSTPlugins for 32-bit ones). A cross build without
#   --prefix stages the DLL in out/win32 or out/win64, to be copied there.
if(WIN32)
    if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
        if(CMAKE_SIZEOF_VOID_P EQUAL 8)
            set(CMAKE_INSTALL_PREFIX ${PROJECT_SOURCE_DIR}/out/win64 CACHE PATH
                "VST2 folder to install Halyard.dll into" FORCE)
        else()
            set(CMAKE_INSTALL_PREFIX ${PROJECT_SOURCE_DIR}/out/win32 CACHE PATH
                "VST2 folder to install Halyard.dll into" FORCE)
        endif()
    endif()
    install(TARGETS Halyard LIBRARY DESTINATION .)
else()
    if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
        set(CMAKE_INSTALL_PREFIX $ENV{HOME} CACHE PATH
            "Prefix to install Halyard.so under (the home folder means ~/.vst)" FORCE)
    endif()
    # Chosen when installing, since `cmake --install --prefix` may name another folder than the
    # one configured: a home folder (the installing user's, or the configuring one's that the
    # default names) gets .vst (and .vst3 for the VST 3 bundle, see Vst3Bundle.cmake).
    install(CODE "set(halyard_default_home \"$ENV{HOME}\")")
    install(CODE [[
        set(HALYARD_VST_FOLDER lib/vst)
        set(HALYARD_VST3_FOLDER lib/vst3)
        foreach(home IN ITEMS "$ENV{HOME}" "${halyard_default_home}")
            if(NOT home STREQUAL "" AND EXISTS "${home}" AND EXISTS "${CMAKE_INSTALL_PREFIX}")
                file(REAL_PATH "${home}" halyard_home)
                file(REAL_PATH "${CMAKE_INSTALL_PREFIX}" halyard_prefix)
                if(halyard_prefix STREQUAL halyard_home)
                    set(HALYARD_VST_FOLDER .vst)
                    set(HALYARD_VST3_FOLDER .vst3)
                endif()
            endif()
        endforeach()
    ]])
    install(TARGETS Halyard LIBRARY DESTINATION "\${HALYARD_VST_FOLDER}")
endif()
